// A stand-in for the desktop's opener: writes who it runs as, whether it has a session of its own
// and SIGUSR1 blocked, what its standard streams and working folder are, its arguments and its
// environment to the file named as itself with ".report" added, whole or not at all.
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// What a link of /proc/self names, or "?" when it cannot be read.
std::string LinkTarget(const std::string& link) {
    char target[4096];
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : "?";
}

} // namespace

int main(int argc, char** argv) {
    const std::string report = std::string(argv[0]) + ".report";
    const std::string partial = report + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "w");
    if (out == nullptr)
        return 1;
    std::fprintf(out, "uid=%u\ngid=%u\n", getuid(), getgid());
    std::vector<gid_t> groups(getgroups(0, nullptr));
    groups.resize(getgroups(static_cast<int>(groups.size()), groups.data()));
    for (const gid_t group : groups)
        std::fprintf(out, "group=%u\n", group);
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    std::fprintf(out, "blocked=%s\n", sigismember(&blocked, SIGUSR1) ? "SIGUSR1" : "none");
    std::fprintf(out, "session=%s\n", getsid(0) == getpid() ? "own" : "inherited");
    for (int stream = 0; stream <= 2; ++stream)
        std::fprintf(out, "fd%d=%s\n", stream,
                     LinkTarget("/proc/self/fd/" + std::to_string(stream)).c_str());
    std::fprintf(out, "cwd=%s\n", LinkTarget("/proc/self/cwd").c_str());
    for (int index = 1; index < argc; ++index)
        std::fprintf(out, "arg=%s\n", argv[index]);
    for (char** entry = environ; *entry; ++entry)
        std::fprintf(out, "env=%s\n", *entry);
    std::fclose(out);
    return std::rename(partial.c_str(), report.c_str()) == 0 ? 0 : 1;
}
