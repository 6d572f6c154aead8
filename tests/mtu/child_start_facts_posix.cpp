/*
 * Reads the child's start facts from the kernel, its session id and the entries of /proc/self/fd,
 * and writes them as text lines.
 */
#include "child_start_facts.h"

#include <dirent.h>
#include <unistd.h>

std::vector<std::string> ChildArguments(int argc, char** argv) {
    return {argv, argv + argc};
}

bool WriteChildStartFacts(std::ostream& out) {
    out << "session-leader " << (getsid(0) == getpid() ? 1 : 0) << '\n';
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return false;
    while (const dirent* entry = readdir(descriptors)) {
        const std::string name = entry->d_name;
        // The dot entries must be ruled out first, because std::stoi throws on them. The
        // descriptor that opendir itself holds is also listed and is skipped.
        if (name == "." || name == ".." || std::stoi(name) == dirfd(descriptors))
            continue;
        // readlink adds no terminating zero, so the text is cut by length.
        char target[4096] = {};
        const ssize_t length =
            readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
        // The report file itself is ours, not inherited.
        if (length > 0 && std::string(target, length).ends_with(".part"))
            continue;
        out << "fd " << name << ' ' << std::string(target, length > 0 ? length : 0) << '\n';
    }
    closedir(descriptors);
    return true;
}
