// veilgate-stand-in-engine: takes the engine's place where no engine is installed, so that
// the toggle can be tried without any adapter being changed. Prints its arguments, then
// waits until it is ended.
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    std::printf("stand-in engine started with %d argument(s)\n", argc - 1);
    for (int i = 1; i < argc; ++i)
        std::printf("  [%d] %s\n", i, argv[i]);
    std::fflush(stdout);
    for (;;)
        pause(); // until a signal ends the process
}
