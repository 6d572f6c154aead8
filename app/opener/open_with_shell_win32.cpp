#include "opener/desktop_shell_win32.h"
#include "opener/open_with_shell.h"

bool OpenWithShell(const std::u16string& address) {
    return OpenThroughDesktopShell(address);
}
