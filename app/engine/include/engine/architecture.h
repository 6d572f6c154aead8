#pragma once

#include <string>

// The machine's native processor architecture as the engine's folders know it.
enum class TArchitecture { X86, X64 };

// What the machine itself runs, not this program's own build.
TArchitecture NativeArchitecture();

// The engine's path: the program's folder (ending in a separator) followed by the engine's
// place under vendor for the architecture, in the system's separators.
std::u16string EnginePath(const std::u16string& programFolder, TArchitecture architecture);
