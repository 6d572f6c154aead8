// Usage: qt_loading_probe [--keep] NAME...
// Starts as the program does, its loading variables dropped (unless --keep), makes the
// application object on the offscreen platform, then prints each NAME that Qt still finds set,
// one a line.
#include "platform/library_loading.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool keep = argc > 1 && std::strcmp(argv[1], "--keep") == 0;
    LimitLibrarySearch();
    if (!keep)
        DropQtLoadingVariables();
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char* arguments[] = {argv[0], platform, offscreen, nullptr};
    // The program's Qt plugins lie where its qt.conf says; the probe's, where this machine keeps
    // Qt for Windows.
    if (QT_TEST_PLUGINS[0] != '\0')
        QCoreApplication::addLibraryPath(QStringLiteral(QT_TEST_PLUGINS));
    int count = 3;
    QApplication application(count, arguments);
    for (int i = keep ? 2 : 1; i < argc; ++i)
        if (qEnvironmentVariableIsSet(argv[i]))
            std::printf("%s\n", argv[i]);
    return 0;
}
