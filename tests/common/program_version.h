#pragma once

#include "version.h"

#include <string>

// The program's version and window caption as the tests expect them, from the version the build
// was made with.
namespace test {

// The version as the program sends it in "User-Version" (its text is ASCII).
inline std::string VersionText() {
    const std::u16string_view version = VeilgateVersion;
    return std::string(version.begin(), version.end());
}

// The product's name, " v " and the version.
inline std::u16string ProgramCaption() {
    return u"베일게이트 v " + std::u16string(VeilgateVersion);
}

} // namespace test
