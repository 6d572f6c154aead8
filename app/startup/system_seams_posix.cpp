#include "startup/system_seams.h"

#include <QDesktopServices>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

TShellRoute OpenWithShell(const std::u16string& address) {
    // The desktop's handler runs with this process's rights, which are the user's own.
    QDesktopServices::openUrl(QUrl(QString::fromStdU16String(address)));
    return TShellRoute::ThisProcess;
}

void EndProcessAtOnce(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
