#include "platform/quitsignals.h"

#include <QGuiApplication>
#include <QSessionManager>

// Windows asks a window program to end when the user logs off or the system shuts down; Qt
// reports that query as a commit-data request while the system waits for the answer.
void RouteQuitSignals(std::function<void()> onQuit) {
    static QMetaObject::Connection route;
    QObject::disconnect(route);
    route = QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp,
                             [onQuit = std::move(onQuit)](QSessionManager&) {
                                 if (onQuit)
                                     onQuit();
                             });
}
