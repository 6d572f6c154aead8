// Ends the way its first argument names after SwitchOffOnEveryEnd, whose switch-off writes one
// line to the file named by the second: "exit" (exit(1) from inside the event loop, as Qt's X11
// plugin does when the display goes), "terminate" (an error escaping an event handler),
// "quit" (the application's quit, as on Windows at the session's end).
#include "quit/end_switch_off.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

const char* Record = nullptr;

void WriteSwitchedOff() {
    if (FILE* file = std::fopen(Record, "a")) {
        std::fputs("switched off\n", file);
        std::fclose(file);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string way = argv[1];
    Record = argv[2];
    QCoreApplication application(argc, argv);
    SwitchOffOnEveryEnd(WriteSwitchedOff);
    QTimer::singleShot(0, [&way] {
        if (way == "exit")
            std::exit(1);
        if (way == "terminate")
            // An error that nothing catches, as one escaping a thread of ours would.
            std::thread([] { throw std::runtime_error("escaped"); }).join();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // A normal end after the quit: whatever was on, the quit switched it off.
    std::_Exit(0);
}
