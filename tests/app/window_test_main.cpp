// The window tests need an application object; they run on Qt's offscreen platform unless told
// otherwise.
#include "startup/background_request.h"
#include "startup/workers_stop.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    const int verdict = RUN_ALL_TESTS();
    // As the program does at its end: the workers of the windows' start-up exchanges are
    // cancelled and joined, so that none is left behind unjoined.
    StopBackgroundWork(WorkersStopWait);
    return verdict;
}
