#include "startup/shell_routes_win32.h"
#include "startup/system_seams.h"

#include <windows.h>

bool OpenWithShell(const std::u16string& address) {
    return OpenThroughDesktopShell(address);
}

void EndProcessAtOnce(int exitCode) {
    ExitProcess(static_cast<UINT>(exitCode));
}
