#include "opener/open_as_session_user_posix.h"

#include "norr/default_signals_posix.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The variables of the desktop session that the opener and the browser it starts need; the
// user's own runtime folder and session bus are found by number instead.
constexpr const char* DisplayVariables[] = {
    "DISPLAY",          "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CURRENT_DESKTOP",
    "XDG_SESSION_TYPE", "DESKTOP_SESSION", "LANG",       "LANGUAGE",
    "LC_ALL",
};

// Who the opener runs as, and with what.
struct TSessionUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    std::string home;
    std::vector<std::string> environment;
};

// The number of the user who reached root through sudo or pkexec; only digits count, and
// anything else gives (uid_t)-1, which names no user, so that nothing opens.
std::optional<uid_t> ElevatingUser() {
    for (const char* name : {"SUDO_UID", "PKEXEC_UID"}) {
        const char* text = std::getenv(name);
        if (text == nullptr || *text == '\0')
            continue;
        const char* end = text + std::char_traits<char>::length(text);
        uid_t uid = 0;
        const auto [stop, error] = std::from_chars(text, end, uid);
        if (error != std::errc() || stop != end)
            return static_cast<uid_t>(-1);
        return uid;
    }
    return std::nullopt;
}

std::vector<gid_t> GroupsOf(const char* name, gid_t gid) {
    int count = 32;
    std::vector<gid_t> groups(count);
    while (getgrouplist(name, gid, groups.data(), &count) < 0)
        groups.resize(count);
    groups.resize(count);
    return groups;
}

// The user's runtime folder, when the system made one for that user.
std::optional<std::string> RuntimeFolderOf(uid_t uid) {
    const std::string folder = "/run/user/" + std::to_string(uid);
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != uid)
        return std::nullopt;
    return folder;
}

std::vector<std::string> SessionEnvironment(const passwd& user) {
    std::vector<std::string> environment = {
        std::string("HOME=") + user.pw_dir,     std::string("USER=") + user.pw_name,
        std::string("LOGNAME=") + user.pw_name, std::string("SHELL=") + user.pw_shell,
        "PATH=/usr/local/bin:/usr/bin:/bin",
    };
    for (const char* name : DisplayVariables)
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    if (const auto runtime = RuntimeFolderOf(user.pw_uid)) {
        environment.push_back("XDG_RUNTIME_DIR=" + *runtime);
        const std::string bus = *runtime + "/bus";
        struct stat status {};
        if (lstat(bus.c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
            environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus);
    }
    return environment;
}

std::optional<TSessionUser> SessionUserOf(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    return TSessionUser{entry.pw_uid, entry.pw_gid, GroupsOf(entry.pw_name, entry.pw_gid),
                        entry.pw_dir, SessionEnvironment(entry)};
}

// In the forked child: a session of its own, with the signals a new program expects, so that
// neither the program's terminal nor its own signal set-up reaches the browser.
void DetachFromProgram() {
    setsid();
    norr::RestoreDefaultSignals();
}

// In the forked child: becomes the user for good, or ends. Only system calls from here on. Root's
// standard streams (a root-only log, a terminal) and its working folder are no business of the
// user's programs: they get /dev/null and the user's home, or the root folder when the user
// cannot enter that.
void BecomeUser(const TSessionUser& user) {
    if (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 ||
        setuid(user.uid) != 0)
        _exit(127);
    const int null = open("/dev/null", O_RDWR);
    if (null < 0)
        _exit(127);
    for (int stream = 0; stream <= 2; ++stream)
        if (dup2(null, stream) < 0)
            _exit(127);
    if (null > 2)
        close(null);
    if (chdir(user.home.c_str()) != 0 && chdir("/") != 0)
        _exit(127);
}

// Runs `opener` in a grandchild that nobody waits for, so that a browser the opener waits on
// leaves no zombie and holds nothing up here. False when not even the child could be made.
bool StartDetached(const std::string& opener, const std::string& address,
                   const TSessionUser* user) {
    std::vector<char*> environment;
    if (user) {
        for (const std::string& entry : user->environment)
            environment.push_back(const_cast<char*>(entry.c_str()));
        environment.push_back(nullptr);
    }
    char* const arguments[] = {const_cast<char*>(opener.c_str()),
                               const_cast<char*>(address.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (fork() != 0)
            _exit(0);
        DetachFromProgram();
        if (user)
            BecomeUser(*user);
        closefrom(3);
        execve(opener.c_str(), arguments, user ? environment.data() : environ);
        _exit(127);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace

bool OpenAsSessionUser(const std::string& opener, const std::string& address) {
    if (geteuid() != 0)
        return StartDetached(opener, address, nullptr);
    // Started as root, the browser would have root's rights: without the user who asked for root,
    // nothing opens.
    const std::optional<uid_t> elevating = ElevatingUser();
    if (!elevating || *elevating == 0)
        return false;
    const auto user = SessionUserOf(*elevating);
    return user && StartDetached(opener, address, &*user);
}
