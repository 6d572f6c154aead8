// Stands in for the engine in tests. Reports what it was started with to "<argv[0]>.report": its
// pid as the tests see it, whether it leads a session of its own, whether it is the first
// process of a PID namespace of its own, the pid of the process it started (0 for none), then
// every argument after the program name, each ending in a NUL. Then it waits until it is killed,
// unless told otherwise:
//   --flood         first writes 4 MiB to standard output and 4 MiB to standard error
//   --exit-at-once  ends right after reporting
//   --descendant    first starts a process that holds its output and waits until it is killed
//   --descendant-own-session   the same, in a session (and process group) of its own

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

bool Given(int argc, char** argv, std::string_view flag) {
    for (int i = 1; i < argc; ++i)
        if (flag == argv[i])
            return true;
    return false;
}

void Flood(int fd) {
    const std::string block(64 * 1024, 'x');
    for (int i = 0; i < 64; ++i)
        for (size_t done = 0; done < block.size();) {
            const ssize_t wrote = write(fd, block.data() + done, block.size() - done);
            if (wrote <= 0)
                return;
            done += static_cast<size_t>(wrote);
        }
}

[[noreturn]] void WaitToBeKilled() {
    while (true)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// The pid in the namespace that /proc was mounted for, the tests' own, wherever we run.
long OutsidePid() {
    char link[32] = {};
    if (readlink("/proc/self", link, sizeof link - 1) <= 0)
        return -1;
    return std::stol(link);
}

// Starts a process that keeps our standard output and error open; returns its outside pid.
long StartDescendant(bool ownSession) {
    int report[2];
    if (pipe(report) != 0)
        return -1;
    if (fork() == 0) {
        if (ownSession)
            setsid();
        const long pid = OutsidePid();
        (void)!write(report[1], &pid, sizeof pid);
        WaitToBeKilled();
    }
    close(report[1]);
    long pid = -1;
    (void)!read(report[0], &pid, sizeof pid);
    close(report[0]);
    return pid;
}

} // namespace

int main(int argc, char** argv) {
    if (Given(argc, argv, "--flood")) {
        Flood(STDOUT_FILENO);
        Flood(STDERR_FILENO);
    }
    long descendant = 0;
    if (Given(argc, argv, "--descendant"))
        descendant = StartDescendant(false);
    if (Given(argc, argv, "--descendant-own-session"))
        descendant = StartDescendant(true);
    const std::string report = std::string(argv[0]) + ".report";
    {
        std::ofstream out(report + ".part", std::ios::binary);
        out << OutsidePid() << '\n'
            << (getsid(0) == getpid() ? 1 : 0) << '\n'
            << (getpid() == 1 ? 1 : 0) << '\n'
            << descendant << '\n';
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\0';
    }
    std::rename((report + ".part").c_str(), report.c_str()); // readers never see half a report
    if (Given(argc, argv, "--exit-at-once"))
        return 0;
    WaitToBeKilled();
}
