#pragma once

#include <string>

// Whether the engine file counts as present: after following links, a regular file, and for a
// link one whose target opens for reading. Never blocks, whatever stands at the path. Asked
// afresh at every call.
bool EngineFilePresent(const std::u16string& path);
