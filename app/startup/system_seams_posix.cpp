#include "startup/system_seams.h"

#include <QDesktopServices>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

void OpenWithShell(const std::u16string& address) {
    QDesktopServices::openUrl(QUrl(QString::fromStdU16String(address)));
}

void EndProcessAtOnce(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
