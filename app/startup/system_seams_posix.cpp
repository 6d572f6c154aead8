#include "startup/shell_open_posix.h"
#include "startup/system_seams.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

bool OpenWithShell(const std::u16string& address) {
    return OpenAsSessionUser(XdgOpenPath, QString::fromStdU16String(address).toStdString());
}

void EndProcessAtOnce(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
