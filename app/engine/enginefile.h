#pragma once

#include <string>

// Whether the engine file counts as present: an existing entry that is not a folder; a link
// counts only when its target is no folder and opens for reading. Asked afresh at every call.
bool EngineFilePresent(const std::u16string& path);
