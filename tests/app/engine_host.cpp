// A program that starts one engine run and then waits to be killed, so that tests can kill the
// runner's owner outright. Its arguments are the program to run and its command line (UTF-8).

#include "engine/doscommand.h"
#include "norr/codepage.h"

#include <chrono>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    TDosCommand runner([](std::function<void()>) {}, [](const std::u16string&) {});
    runner.SetApplicationName(norr::DecodeUTF8(argv[1]));
    runner.SetCommandLine(norr::DecodeUTF8(argv[2]));
    runner.Execute();
    while (true)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
