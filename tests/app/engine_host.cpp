// A program that starts one engine run and then waits to be killed, so that tests can kill the
// runner's owner outright. Its only argument is the command line (UTF-8).

#include "engine/doscommand.h"
#include "norr/codepage.h"

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    TDosCommand runner([](std::function<void()>) {}, [](const std::u16string&) {});
    runner.SetCommandLine(norr::DecodeUTF8(argv[1]));
    runner.Execute();
    while (true)
        pause();
}
