#include "platform/single_instance_posix.h"

#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A lock file says which start came first; the first listens on a socket beside it, and a later
// start's connection is its request. Both live in a folder that only this user can reach, so
// another user can neither see nor block them. The descriptors are close-on-exec: the engine
// must not keep the lock after the program.

namespace {

int ListeningSocket = -1;
constexpr char LockName[] = "/veilgate.lock";

// A real folder (no link) of the effective user's that no one else may enter or change.
bool IsPrivateFolder(const std::string& folder) {
    struct stat status {};
    return lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & 077) == 0 &&
           (status.st_mode & S_IRWXU) == S_IRWXU;
}

// Where the lock and socket live when the session names no private runtime folder. Root's is
// under /run, which only root can write, so nobody can take its place beforehand (with `su`
// the session's folder is the user's; /tmp is anybody's). Other users keep one under /tmp.
std::string OwnFolder() {
    const uid_t user = geteuid();
    return user == 0 ? "/run/veilgate" : "/tmp/veilgate-" + std::to_string(user);
}

// The session's runtime folder when it is the effective user's own and private, else the
// user's own folder, which may not exist yet.
std::string InstanceFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime == '/' && IsPrivateFolder(runtime))
        return runtime;
    return OwnFolder();
}

// The instance folder, the user's own made private here; empty when that one has been taken by
// someone else.
std::string RuntimeFolder() {
    const std::string folder = InstanceFolder();
    mkdir(folder.c_str(), 0700);
    return IsPrivateFolder(folder) ? folder : std::string();
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The first instance's socket; a stale file of an ended one is replaced (the lock is ours).
int Listen(const sockaddr_un& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    unlink(address.sun_path);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The request: a connection, closed at once.
void AskFirstInstance(const sockaddr_un& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);
}

} // namespace

std::string SingleInstanceLockPath() {
    return InstanceFolder() + LockName;
}

bool ClaimSingleInstance() {
    const std::string folder = RuntimeFolder();
    sockaddr_un address;
    if (folder.empty() || !SocketAddress(folder + "/veilgate.socket", address))
        return true;
    const std::string lockPath = folder + LockName;
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return true;
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(lock);
        if (held)
            AskFirstInstance(address);
        return !held;
    }
    // The lock stays held, through its open descriptor, until the process ends.
    ListeningSocket = Listen(address);
    return true;
}

void ServeLaterStarts(QWidget& window) {
    if (ListeningSocket < 0)
        return;
    auto* notifier =
        new QSocketNotifier(ListeningSocket, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [&window] {
        int connection;
        while ((connection = accept4(ListeningSocket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0)
            close(connection);
        if (!window.isVisible())
            return; // still on its way up: it shows itself
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.raise();
        window.activateWindow();
    });
}
