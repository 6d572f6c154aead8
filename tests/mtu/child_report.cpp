// Usage: mtu_child_report REPORT [ARGUMENT...]
// Waits a moment, so that a caller that does not wait is caught, then writes REPORT:
//   session-leader 0|1
//   fd N TARGET          for every open descriptor
//   arg TEXT             for every ARGUMENT
// The report appears whole (written aside, then renamed).
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const std::string report = argv[1];
    const std::string aside = report + ".part";
    std::ofstream out(aside);
    out << "session-leader " << (getsid(0) == getpid() ? 1 : 0) << '\n';
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return 3;
    while (const dirent* entry = readdir(descriptors)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || std::stoi(name) == dirfd(descriptors))
            continue;
        char target[4096] = {};
        const ssize_t length =
            readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
        // The report file itself is ours, not inherited.
        if (length > 0 && std::string(target, length).ends_with(".part"))
            continue;
        out << "fd " << name << ' ' << std::string(target, length > 0 ? length : 0) << '\n';
    }
    closedir(descriptors);
    for (int i = 2; i < argc; ++i)
        out << "arg " << argv[i] << '\n';
    out.close();
    return std::rename(aside.c_str(), report.c_str()) == 0 ? 0 : 4;
}
