/*
 * Maps the kernel's reported machine name to one of two engine folders.
 */
#include "engine/architecture.h"

#include <cstring>
#include <sys/utsname.h>

TArchitecture NativeArchitecture() {
    utsname machine{};
    if (uname(&machine) == 0 && std::strcmp(machine.machine, "x86_64") == 0)
        return TArchitecture::X64;
    // Also reached when uname fails or reports, say, aarch64.
    return TArchitecture::X86;
}

std::u16string EnginePath(const std::u16string& programFolder, TArchitecture architecture) {
    // No slash is added between the parts: "/opt/app" would give "/opt/appvendor/x86/...".
    return programFolder + (architecture == TArchitecture::X64 ? u"vendor/x86_64/goodbyedpi.exe"
                                                               : u"vendor/x86/goodbyedpi.exe");
}
