// Starts a program on the X display and reports the milliseconds from its launch until a
// window of its is mapped (with no window manager, the moment it becomes visible), then,
// after a settling time, its peak resident memory; then ends it with SIGTERM.
// Usage: startup_timer SETTLE_MS PROGRAM [ARGUMENT...]   prints "MILLISECONDS PEAK_KB"
#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto GiveUpAfter = std::chrono::seconds(30);

long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmHWM:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    return -1;
}

// Waits for the first top-level window mapped after `launch`; false on giving up.
bool WaitForMappedWindow(Display* display, Clock::time_point launch) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return true;
        }
        const auto left = GiveUpAfter - (Clock::now() - launch);
        if (left <= Clock::duration::zero())
            return false;
        poll(&connection, 1,
             static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_timer SETTLE_MS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_timer: no X display\n");
        return 2;
    }
    // Listen before the launch so that no map can be missed.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto launch = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::fprintf(stderr, "startup_timer: cannot start %s\n", argv[2]);
        return 2;
    }
    const bool shown = WaitForMappedWindow(display, launch);
    const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - launch);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[1])));
    const long peak = PeakKilobytes(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (!shown) {
        std::fprintf(stderr, "startup_timer: %s showed no window\n", argv[2]);
        return 1;
    }
    std::printf("%.1f %ld\n", elapsed.count(), peak);
    return 0;
}
