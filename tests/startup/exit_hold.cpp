// Preloaded into the program by the quit test: holds the end of the process a moment after the
// exit handlers that run before it, among them those of the libraries loaded later.
#include <chrono>
#include <thread>

namespace {

__attribute__((destructor)) void HoldExit() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

} // namespace
