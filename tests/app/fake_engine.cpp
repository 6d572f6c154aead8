// Stands in for the engine in tests. Reports what it was started with to "<argv[0]>.report":
// its pid, whether it leads a session of its own, then every argument after the program name,
// each ending in a NUL. Then it waits until it is killed, unless told otherwise:
//   --flood         first writes 4 MiB to standard output and 4 MiB to standard error
//   --exit-at-once  ends right after reporting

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

} // namespace

int main(int argc, char** argv) {
    if (Given(argc, argv, "--flood")) {
        Flood(STDOUT_FILENO);
        Flood(STDERR_FILENO);
    }
    const std::string report = std::string(argv[0]) + ".report";
    {
        std::ofstream out(report + ".part", std::ios::binary);
        out << getpid() << '\n' << (getsid(0) == getpid() ? 1 : 0) << '\n';
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\0';
    }
    std::rename((report + ".part").c_str(), report.c_str()); // readers never see half a report
    if (Given(argc, argv, "--exit-at-once"))
        return 0;
    while (true)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
