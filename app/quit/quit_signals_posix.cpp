#include "quit/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

// Only what is safe inside a signal handler: one byte into the pipe.
void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(SignalPipe[1], &byte, 1);
    errno = saved;
}

std::function<void()>& QuitHandler() {
    static std::function<void()> handler;
    return handler;
}

void DrainSignalPipe() {
    char buffer[64];
    while (read(SignalPipe[0], buffer, sizeof buffer) > 0) {
    }
}

} // namespace

void RouteQuitSignals(std::function<void()> onQuit) {
    QuitHandler() = std::move(onQuit);
    if (SignalPipe[0] >= 0)
        return;
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their default: they end the program at once
    auto* notifier =
        new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        DrainSignalPipe();
        if (QuitHandler())
            QuitHandler()();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
