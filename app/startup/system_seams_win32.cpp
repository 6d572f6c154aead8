#include "startup/system_seams.h"

#include <windows.h>

#include <shellapi.h>

void OpenWithShell(const std::u16string& address) {
    // Shown normally, no parameters and no working folder; the result is not examined.
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(address.c_str()), nullptr,
                  nullptr, SW_SHOWNORMAL);
}

void EndProcessAtOnce(int exitCode) {
    ExitProcess(static_cast<UINT>(exitCode));
}
