#include "quit/end_switch_off.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>
#include <exception>

namespace {

std::atomic<void (*)()> SwitchOff{nullptr};
std::terminate_handler PreviousTerminate = nullptr;

void RunSwitchOff() {
    // A second end inside the switch-off (its own error reaching std::terminate) must not
    // start it again.
    static std::atomic<bool> running{false};
    if (running.exchange(true))
        return;
    if (const auto switchOff = SwitchOff.load())
        switchOff();
    running.store(false);
}

[[noreturn]] void OnTerminate() {
    RunSwitchOff();
    if (PreviousTerminate)
        PreviousTerminate();
    std::abort();
}

} // namespace

void SwitchOffOnEveryEnd(void (*switchOff)()) {
    SwitchOff.store(switchOff);
    // Registered after the libraries' own exit handlers, so it runs before them, while the
    // window and the runner still exist.
    std::atexit(RunSwitchOff);
    PreviousTerminate = std::set_terminate(OnTerminate);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, RunSwitchOff);
}
