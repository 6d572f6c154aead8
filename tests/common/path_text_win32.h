#pragma once

#include <filesystem>
#include <string>

// A path's own UTF-16 text, unit for unit, without the library's detour through UTF-8.
// (Under Wine here, file names stay ASCII: without a Korean Unix locale Wine cannot store
// other letters in Linux file names.)
inline std::u16string Text(const std::filesystem::path& path) {
    return {path.native().begin(), path.native().end()};
}
