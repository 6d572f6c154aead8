/*
 * Opens an address through the desktop's shell, falling back to this process when that reports
 * failure, and ends the process with ExitProcess.
 */
#include "startup/shell_routes_win32.h"
#include "startup/system_seams.h"

#include <windows.h>

TShellRoute OpenWithShell(const std::u16string& address) {
    if (OpenThroughDesktopShell(address))
        return TShellRoute::DesktopShell;
    OpenFromThisProcess(address);
    return TShellRoute::ThisProcess;
}

void EndProcessAtOnce(int exitCode) {
    ExitProcess(static_cast<UINT>(exitCode));
}
