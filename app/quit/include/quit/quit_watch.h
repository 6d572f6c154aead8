#pragma once

#include <QObject>

class QCoreApplication;

// The application's terminating flag: set once a quit request (QEvent::Quit) has been
// taken from the user-interface thread's queue. Qt takes such a request also while no
// message loop runs, e.g. inside the main window's creation, and then drops it; the flag
// keeps it so that waits end and the program does not go on to its message loop.
class TQuitWatch : public QObject {
public:
    explicit TQuitWatch(QCoreApplication& application);

    bool Terminated() const { return FTerminated; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FTerminated = false;
};

// Starts the program-wide watch; call once, right after the application object exists.
void WatchQuitRequests(QCoreApplication& application);

// The program-wide flag; false while no watch runs.
bool ApplicationTerminated();

// Queues a quit request. Unlike QCoreApplication::quit(), which does nothing while no
// message loop runs, the request is taken by whatever loop runs next.
void PostQuitRequest();
