#include "startup/shell_open_posix.h"
#include "startup/system_seams.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

TShellRoute OpenWithShell(const std::u16string& address) {
    // The program runs as root: the browser must run as the user who asked for root.
    OpenAsSessionUser(XdgOpenPath, QString::fromStdU16String(address).toStdString());
    return TShellRoute::ThisProcess;
}

void EndProcessAtOnce(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
