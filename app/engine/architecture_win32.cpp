#include "engine/architecture.h"

#include <windows.h>

TArchitecture NativeArchitecture() {
    // Taken from kernel32 when first needed: Windows before 5.1 has no GetNativeSystemInfo, and
    // there the answer is x86 without asking.
    using TGetNativeSystemInfo = void(WINAPI*)(LPSYSTEM_INFO);
    const auto getNativeSystemInfo = reinterpret_cast<TGetNativeSystemInfo>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo")));
    if (getNativeSystemInfo == nullptr)
        return TArchitecture::X86;
    SYSTEM_INFO info{};
    getNativeSystemInfo(&info);
    // The machine's own processor, also when this program runs as a 32-bit process; Itanium,
    // ARM and ARM64 count as x86.
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? TArchitecture::X64
                                                                       : TArchitecture::X86;
}

std::u16string EnginePath(const std::u16string& programFolder, TArchitecture architecture) {
    return programFolder + (architecture == TArchitecture::X64 ? u"vendor\\x86_64\\goodbyedpi.exe"
                                                               : u"vendor\\x86\\goodbyedpi.exe");
}
