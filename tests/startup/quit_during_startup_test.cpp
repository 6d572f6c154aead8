// The real program, quit by SIGTERM while its start-up request waits on a slow server, ends
// with exit code 0 every time. It runs in a network namespace of the test's own, whose
// loopback carries the program's built-in server address, on a virtual display of the test's
// own: the program takes no platform from the environment.
#include "startup/server_settings.h"
#include "temp_folder.h"
#include "wait_until.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Moves the calling process into a network namespace of its own with its loopback up. Without
// the rights for it (not root, no user namespaces) false.
bool EnterOwnNetwork() {
    if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::snprintf(request.ifr_name, IFNAMSIZ, "lo");
    bool up = ioctl(probe, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(probe, SIOCSIFFLAGS, &request) == 0;
    close(probe);
    return up;
}

// The port of the built-in address when it is https://127.0.0.1:PORT; 0 otherwise.
int BuiltInLoopbackPort() {
    const std::u16string url = VeilgateServerURL;
    const std::u16string prefix = u"https://127.0.0.1:";
    if (url.rfind(prefix, 0) != 0)
        return 0;
    int port = 0;
    for (char16_t digit : url.substr(prefix.size())) {
        if (digit < u'0' || digit > u'9')
            return 0;
        port = port * 10 + (digit - u'0');
    }
    return port;
}

// A slow link: every connection gets the start of a long TLS handshake record, then a byte of it
// every few milliseconds, so the client's TLS code keeps working and never finishes.
class TDribblingServer {
public:
    explicit TDribblingServer(int port)
        : FListener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const int reuse = 1;
        setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        FListening = bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(FListener, 16) == 0;
        FThread = std::thread([this] { Serve(); });
    }
    ~TDribblingServer() {
        FStop = true;
        FThread.join();
        close(FListener);
    }
    bool Listening() const { return FListening; }
    int Accepted() const { return FAccepted; }

private:
    void Serve() {
        std::vector<int> connections;
        while (!FStop) {
            pollfd listener{FListener, POLLIN, 0};
            if (poll(&listener, 1, 3) == 1) {
                const int connection = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
                // A handshake record of 16 KiB: the client waits for all of it.
                const unsigned char header[] = {0x16, 0x03, 0x03, 0x40, 0x00, 0x02};
                if (connection >= 0 &&
                    send(connection, header, sizeof header, MSG_NOSIGNAL) == sizeof header) {
                    connections.push_back(connection);
                    ++FAccepted;
                }
            }
            std::erase_if(connections, [](int connection) {
                const char byte = 0;
                if (send(connection, &byte, 1, MSG_NOSIGNAL) == 1)
                    return false;
                close(connection);
                return true;
            });
        }
        for (int connection : connections)
            close(connection);
    }

    int FListener;
    bool FListening = false;
    std::atomic<bool> FStop = false;
    std::atomic<int> FAccepted = 0;
    std::thread FThread;
};

// True once the process has its own handler for SIGTERM (the program routes it to a quit).
bool CatchesSIGTERM(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// A virtual display (Xvfb) for as long as it lives.
class TVirtualDisplay {
public:
    TVirtualDisplay() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        FProcess = fork();
        if (FProcess == 0) {
            close(pipeEnds[0]);
            const std::string descriptor = std::to_string(pipeEnds[1]);
            // -noreset: between two programs the server would reset and compile its keymap
            // again, which on a busy machine outlasts a start's wait, and now and then fails
            // beside other Xvfbs, ending the server.
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0",
                  "640x480x24", "-nolisten", "tcp", "-noreset", nullptr);
            _exit(127);
        }
        close(pipeEnds[1]);
        std::string number;
        for (char digit; read(pipeEnds[0], &digit, 1) == 1 && digit != '\n';)
            number += digit;
        close(pipeEnds[0]);
        if (!number.empty())
            FName = ":" + number;
    }
    ~TVirtualDisplay() {
        if (FProcess > 0) {
            kill(FProcess, SIGTERM);
            waitpid(FProcess, nullptr, 0);
        }
    }
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    // Empty when Xvfb could not start.
    const std::string& Name() const { return FName; }

private:
    pid_t FProcess = -1;
    std::string FName;
};

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

pid_t StartProgram(const TempFolder& runtimeFolder, const TVirtualDisplay& display,
                   const TEnvironment& environment = {}) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.Name().c_str(), 1);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        // A session of its own, so that a program running elsewhere on this machine does not
        // turn each start into a second instance that ends at once.
        setenv("XDG_RUNTIME_DIR", runtimeFolder.Path().c_str(), 1);
        // Holds the exit handlers a moment, as a busy machine might: a worker still inside a
        // library would then meet its torn-down state.
        setenv("LD_PRELOAD", EXIT_HOLD_LIBRARY, 1);
        execl(PROGRAM, PROGRAM, nullptr);
        _exit(127);
    }
    return child;
}

// The process's wait status, or -1 when it has not ended within `limit` (it is killed then).
int WaitForEnd(pid_t process, std::chrono::milliseconds limit) {
    int status = 0;
    if (!WaitUntil([&] { return waitpid(process, &status, WNOHANG) != 0; }, limit, 5ms)) {
        kill(process, SIGKILL);
        waitpid(process, &status, 0);
        return -1;
    }
    return status;
}

// The program neither caught SIGTERM nor waited on its server within its start's limit.
constexpr int NeverWaited = -2;

std::string Describe(int status) {
    return status == NeverWaited ? std::string("did not reach its wait on the server in 20 s")
           : status == -1        ? std::string("did not end")
           : WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                 : "exit code " + std::to_string(WEXITSTATUS(status));
}

// The program's server on a slow link in a network namespace of the test's own, and a display.
class QuitDuringStartUp : public testing::Test {
protected:
    void SetUp() override {
        const int port = BuiltInLoopbackPort();
        if (port == 0)
            GTEST_SKIP() << "the program's server is not on 127.0.0.1";
        if (!EnterOwnNetwork())
            GTEST_SKIP() << "no network namespace of the test's own can be made here";
        // Private, as a session's runtime folder is: the program uses no other.
        std::filesystem::permissions(FRuntimeFolder.Path(), std::filesystem::perms::owner_all);
        FDisplay = std::make_unique<TVirtualDisplay>();
        if (FDisplay->Name().empty())
            GTEST_SKIP() << "no virtual display (Xvfb) here";
        server = std::make_unique<TDribblingServer>(port);
        ASSERT_TRUE(server->Listening());
    }

    // Starts the program and quits it once it waits for its answer, after `delay`; its status,
    // or NeverWaited.
    int RunAndQuit(std::chrono::milliseconds delay, const TEnvironment& environment = {}) {
        const int accepted = server->Accepted();
        const pid_t program = StartProgram(FRuntimeFolder, *FDisplay, environment);
        if (program <= 0)
            return -1;
        bool ended = false;
        const bool waits = WaitUntil(
            [&] {
                if (CatchesSIGTERM(program) && server->Accepted() != accepted)
                    return true;
                ended = waitpid(program, &FEarlyStatus, WNOHANG) == program;
                return ended;
            },
            20s, 2ms);
        if (ended)
            return FEarlyStatus;
        if (!waits) {
            // A SIGTERM now would meet its default and say nothing of the quit.
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
            return NeverWaited;
        }
        std::this_thread::sleep_for(delay);
        kill(program, SIGTERM);
        return WaitForEnd(program, 20s);
    }

    std::unique_ptr<TDribblingServer> server;

private:
    const TempFolder FRuntimeFolder;
    std::unique_ptr<TVirtualDisplay> FDisplay;
    int FEarlyStatus = 0;
};

TEST_F(QuitDuringStartUp, ASIGTERMWhileTheRequestWaitsOnASlowServerEndsTheProgramCleanly) {
    constexpr int Runs = 20;
    for (int run = 0; run < Runs; ++run) {
        // A different moment of the exchange each time.
        const int status = RunAndQuit(std::chrono::milliseconds(run % 5 * 7));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "run " << run << ": " << Describe(status);
    }
}

// The program runs with root's rights, whose environment may be a user's: Qt's platform and
// plugin folders come from Qt's own settings alone.
TEST_F(QuitDuringStartUp, QtsEnvironmentVariablesChooseNothingForTheProgram) {
    const int status = RunAndQuit(0ms, {{"QT_QPA_PLATFORM", "bogus"},
                                        {"QT_QPA_PLATFORM_PLUGIN_PATH", "/nonexistent"},
                                        {"QT_PLUGIN_PATH", "/nonexistent"}});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
}

} // namespace
