#include "quit/quit_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

TQuitWatch::TQuitWatch(QCoreApplication& application) : QObject(&application) {
    application.installEventFilter(this);
}

bool TQuitWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
        FTerminated = true;
    return false;
}

namespace {

QPointer<TQuitWatch>& ProgramWatch() {
    static QPointer<TQuitWatch> watch;
    return watch;
}

} // namespace

void WatchQuitRequests(QCoreApplication& application) {
    ProgramWatch() = new TQuitWatch(application);
}

bool ApplicationTerminated() {
    return ProgramWatch() && ProgramWatch()->Terminated();
}

void PostQuitRequest() {
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
}
