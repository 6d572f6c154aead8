// Linux side of the child-process seam: fork and exec with pipes, a pidfd to wait on. The child
// leads a process group of its own, and where we may, it is also the first process of a PID
// namespace of its own, so that nothing it starts survives its end.

#include "engine/childprocess.h"
#include "norr/cmdline.h"
#include "norr/codepage.h"
#include "norr/default_signals_posix.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// One owned file descriptor.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : FFd(fd) {}
    TFd(TFd&& other) noexcept : FFd(other.Release()) {}
    TFd& operator=(TFd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~TFd() { Reset(); }

    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }
    void Reset(int fd = -1) {
        if (FFd >= 0)
            close(FFd);
        FFd = fd;
    }

private:
    int FFd = -1;
};

struct TPipe {
    TFd Read;
    TFd Write;
};

std::string SystemText(int error) {
    return std::strerror(error);
}

// Every descriptor we make is close-on-exec, so the child gets only what it dup2s.
TPipe MakePipe(int flags = 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | flags) != 0)
        throw ELaunchError(ELaunchError::TStage::Pipe, SystemText(errno));
    return TPipe{TFd(fds[0]), TFd(fds[1])};
}

void WriteByte(int fd) noexcept {
    const char byte = 1;
    while (write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

bool Readable(int fd, int timeoutMs) noexcept {
    pollfd entry{fd, POLLIN, 0};
    int ready;
    while ((ready = poll(&entry, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

// The argument vector as the child's exec wants it, prepared before fork: the child may not
// allocate. Its first entry is the program itself; the rest are the command line's words after
// the program's name. The program's own quoted name is recognised whole, so that a quote in its
// folder cannot shift words of the path into the arguments.
class TArgv {
public:
    TArgv(std::u16string_view program, std::u16string_view commandLine) {
        // A command line ends at its first NUL, as it does for the system's own process start.
        commandLine = commandLine.substr(0, commandLine.find(u'\0'));
        std::u16string line(commandLine);
        const std::u16string quotedProgram = u"\"" + std::u16string(program) + u"\"";
        if (line.starts_with(quotedProgram))
            line.replace(0, quotedProgram.size(), u"\"\"");
        std::vector<std::u16string> words = norr::SplitCommandLine(line);
        if (words.empty())
            words.emplace_back();
        words.front() = program;
        for (const std::u16string& word : words)
            FStrings.push_back(norr::EncodeCodePage(word, norr::CodePageUTF8));
        for (std::string& text : FStrings)
            FPointers.push_back(text.data());
        FPointers.push_back(nullptr);
    }
    char* const* Get() const { return FPointers.data(); }

private:
    std::vector<std::string> FStrings;
    std::vector<char*> FPointers;
};

struct TChildPlan {
    int Input;
    int InputWriteEnd; // our end of the input pipe: it hangs up when we are gone
    int Output;
    int ErrorReport;
    char* const* Argv;
};

// Runs in the forked child: only async-signal-safe calls, since the parent's other threads are
// gone and may have held any lock.
// Ends the child before its exec by the raw call. After the raw clone below, a sanitizer's own
// _exit would wait for locks that another thread of the parent happened to hold at that moment.
[[noreturn]] void EndChildBeforeExec() noexcept {
    syscall(SYS_exit_group, 127);
    __builtin_unreachable();
}

[[noreturn]] void RunChild(const TChildPlan& plan) noexcept {
    setsid();
    // Dies with the thread that started it, which lives until the child is reaped. In a
    // namespace of its own its end takes every process it started along; without one, only
    // itself. The kernel drops this wish when the file is setuid or has file capabilities and
    // we are not root.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(plan.InputWriteEnd);
    pollfd input{plan.Input, POLLIN, 0};
    if (poll(&input, 1, 0) > 0 && (input.revents & POLLHUP) != 0)
        EndChildBeforeExec(); // we died before the wish was made
    norr::RestoreDefaultSignals();
    dup2(plan.Input, STDIN_FILENO);
    dup2(plan.Output, STDOUT_FILENO);
    dup2(plan.Output, STDERR_FILENO);
    // Descriptors that other threads opened without close-on-exec stay ours as well.
    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(plan.Argv[0], plan.Argv);
    const int error = errno;
    while (write(plan.ErrorReport, &error, sizeof error) < 0 && errno == EINTR) {
    }
    EndChildBeforeExec();
}

// Like fork, but the child is the first process of a new PID namespace; where that is not allowed
// (no CAP_SYS_ADMIN), a plain fork. The raw call skips the C library's fork handlers, which the
// child, keeping to async-signal-safe calls until exec, does not need.
pid_t ForkIntoOwnNamespace() noexcept {
    const long pid = syscall(SYS_clone, CLONE_NEWPID | SIGCHLD, nullptr, nullptr, nullptr, 0);
    if (pid >= 0)
        return static_cast<pid_t>(pid);
    return fork();
}

} // namespace

struct TInterrupt::TImpl {
    TPipe Pipe = MakePipe(O_NONBLOCK);
};

TInterrupt::TInterrupt() : FImpl(std::make_unique<TImpl>()) {}
TInterrupt::~TInterrupt() = default;

void TInterrupt::Raise() noexcept {
    WriteByte(FImpl->Pipe.Write.Get());
}

void TInterrupt::Reset() noexcept {
    char buffer[64];
    while (read(FImpl->Pipe.Read.Get(), buffer, sizeof buffer) > 0) {
    }
}

bool TInterrupt::IsRaised() const noexcept {
    return Readable(FImpl->Pipe.Read.Get(), 0);
}

struct TChildProcess::TImpl {
    pid_t Pid = -1;
    TFd ProcessFd; // -1 on kernels without pidfd: then WaitForEnd polls
    TFd Input;     // kept open and never written, so the child reads no end of input
    TFd Output;
    TPipe DrainStop = MakePipe(O_NONBLOCK);
    bool Reaped = false;
};

TChildProcess::TChildProcess(std::u16string_view program, std::u16string_view commandLine)
    : FImpl(std::make_unique<TImpl>()) {
    const TArgv argv(program, commandLine);
    TPipe input = MakePipe();
    TPipe output = MakePipe();
    TPipe errorReport = MakePipe();

    const TChildPlan plan{input.Read.Get(), input.Write.Get(), output.Write.Get(),
                          errorReport.Write.Get(), argv.Get()};
    const pid_t pid = ForkIntoOwnNamespace();
    if (pid < 0)
        throw ELaunchError(ELaunchError::TStage::Process, SystemText(errno));
    if (pid == 0)
        RunChild(plan);

    input.Read.Reset();
    output.Write.Reset();
    errorReport.Write.Reset();
    int error = 0;
    ssize_t got;
    while ((got = read(errorReport.Read.Get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw ELaunchError(ELaunchError::TStage::Process, SystemText(error));
    }
    FImpl->Pid = pid;
    FImpl->ProcessFd.Reset(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    FImpl->Input = std::move(input.Write);
    FImpl->Output = std::move(output.Read);
}

TChildProcess::~TChildProcess() {
    Terminate();
}

void TChildProcess::WaitForEnd(const TInterrupt& interrupt) {
    const int interruptFd = interrupt.FImpl->Pipe.Read.Get();
    if (FImpl->ProcessFd.Get() < 0) {
        // Not reaped here: until Terminate, its process group cannot be taken by another.
        siginfo_t ended{};
        while (!Readable(interruptFd, 100)) {
            ended.si_pid = 0;
            if (waitid(P_PID, static_cast<id_t>(FImpl->Pid), &ended, WEXITED | WNOHANG | WNOWAIT) ==
                    0 &&
                ended.si_pid == FImpl->Pid)
                return;
        }
        return;
    }
    pollfd entries[2] = {{FImpl->ProcessFd.Get(), POLLIN, 0}, {interruptFd, POLLIN, 0}};
    while (poll(entries, 2, -1) < 0 && errno == EINTR) {
    }
}

void TChildProcess::Terminate() noexcept {
    if (FImpl->Reaped)
        return;
    // Also when the child has ended by itself: what it started in its group goes with it.
    kill(-FImpl->Pid, SIGKILL);
    while (waitpid(FImpl->Pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    FImpl->Reaped = true;
}

void TChildProcess::DrainOutput() noexcept {
    pollfd entries[2] = {{FImpl->Output.Get(), POLLIN, 0},
                         {FImpl->DrainStop.Read.Get(), POLLIN, 0}};
    char buffer[16384];
    while (true) {
        if (poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (entries[1].revents != 0)
            return;
        const ssize_t got = read(FImpl->Output.Get(), buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return;
    }
}

void TChildProcess::StopDraining() noexcept {
    WriteByte(FImpl->DrainStop.Write.Get());
}
