// Windows side of the child-process seam: pipes, CreateProcessW with the program named and an
// explicit list of inherited handles, and a job object that ends the child with the program.

#include "engine/childprocess.h"
#include "norr/codepage.h"

#include <windows.h>

#include <bcrypt.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// One owned handle.
class THandle {
public:
    THandle() = default;
    explicit THandle(HANDLE handle) : FHandle(handle) {}
    THandle(THandle&& other) noexcept : FHandle(std::exchange(other.FHandle, nullptr)) {}
    THandle& operator=(THandle&& other) noexcept {
        Reset(std::exchange(other.FHandle, nullptr));
        return *this;
    }
    ~THandle() { Reset(); }

    HANDLE Get() const { return FHandle; }
    void Reset(HANDLE handle = nullptr) {
        if (FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
        FHandle = handle;
    }

private:
    HANDLE FHandle = nullptr;
};

struct TPipe {
    THandle Read;
    THandle Write;
};

std::string SystemText(DWORD error) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::u16string text = message != nullptr
                              ? std::u16string(reinterpret_cast<const char16_t*>(message), length)
                              : u"";
    LocalFree(message);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.pop_back();
    if (text.empty())
        return "System error " + std::to_string(error);
    return norr::EncodeCodePage(text, norr::CodePageUTF8);
}

[[noreturn]] void Fail(ELaunchError::TStage stage) {
    throw ELaunchError(stage, SystemText(GetLastError()));
}

// Neither end is inheritable yet; the child's end is marked so just for its start.
TPipe MakePipe() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 0))
        Fail(ELaunchError::TStage::Pipe);
    return TPipe{THandle(read), THandle(write)};
}

// A pipe name that no other process can foresee, and so none can take before us.
std::wstring UnforeseeablePipeName() {
    unsigned char bytes[16];
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        throw ELaunchError(ELaunchError::TStage::Pipe, "No random name for the output pipe");
    std::wstring name = L"\\\\.\\pipe\\veilgate-output-";
    for (const unsigned char byte : bytes) {
        name += L"0123456789abcdef"[byte >> 4];
        name += L"0123456789abcdef"[byte & 15];
    }
    return name;
}

// A security descriptor that lets the user this process runs as, and nobody else, in.
class TUserOnlyAccess {
public:
    TUserOnlyAccess() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            Fail(ELaunchError::TStage::Pipe);
        const THandle tokenHandle(token);
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        FUser.resize(size);
        if (!GetTokenInformation(token, TokenUser, FUser.data(), size, &size))
            Fail(ELaunchError::TStage::Pipe);
        const PSID user = reinterpret_cast<TOKEN_USER*>(FUser.data())->User.Sid;
        FAcl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user));
        auto* acl = reinterpret_cast<ACL*>(FAcl.data());
        if (!InitializeAcl(acl, static_cast<DWORD>(FAcl.size()), ACL_REVISION) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user) ||
            !InitializeSecurityDescriptor(&FDescriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&FDescriptor, TRUE, acl, FALSE))
            Fail(ELaunchError::TStage::Pipe);
        FAttributes = SECURITY_ATTRIBUTES{sizeof FAttributes, &FDescriptor, FALSE};
    }
    TUserOnlyAccess(const TUserOnlyAccess&) = delete;
    TUserOnlyAccess& operator=(const TUserOnlyAccess&) = delete;

    SECURITY_ATTRIBUTES* Attributes() { return &FAttributes; }

private:
    std::vector<unsigned char> FUser; // TOKEN_USER
    std::vector<unsigned char> FAcl;
    SECURITY_DESCRIPTOR FDescriptor{};
    SECURITY_ATTRIBUTES FAttributes{};
};

// The output pipe: a named pipe whose reading end is read overlapped, so that a stop request
// wakes the reader wherever it is, even while some descendant of the child still holds the
// writing end; the child's end is an ordinary blocking handle. Its name is unforeseeable and
// it admits only our own user, so no other process can make it or connect to it first.
TPipe MakeOutputPipe() {
    const std::wstring name = UnforeseeablePipeName();
    TUserOnlyAccess access;
    THandle read(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 64 * 1024, 0,
        access.Attributes()));
    if (read.Get() == INVALID_HANDLE_VALUE)
        Fail(ELaunchError::TStage::Pipe);
    THandle write(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (write.Get() == INVALID_HANDLE_VALUE)
        Fail(ELaunchError::TStage::Pipe);
    return TPipe{std::move(read), std::move(write)};
}

THandle MakeEvent() {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr)
        throw norr::Exception("Could not create an event: " + SystemText(GetLastError()));
    return THandle(event);
}

// The job that ends the child when its last handle closes, which the system does when this
// program dies in any way.
THandle MakeKillOnCloseJob() {
    THandle job(CreateJobObjectW(nullptr, nullptr));
    if (job.Get() == nullptr)
        Fail(ELaunchError::TStage::Process);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits))
        Fail(ELaunchError::TStage::Process);
    return job;
}

// The attribute list that hands exactly these handles to the child.
class TInheritedHandles {
public:
    explicit TInheritedHandles(std::vector<HANDLE> handles) : FHandles(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        FStorage.resize(size);
        FList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(FStorage.data());
        if (!InitializeProcThreadAttributeList(FList, 1, 0, &size))
            Fail(ELaunchError::TStage::Process);
        FReady = true;
        if (!UpdateProcThreadAttribute(FList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, FHandles.data(),
                                       FHandles.size() * sizeof(HANDLE), nullptr, nullptr))
            Fail(ELaunchError::TStage::Process);
    }
    ~TInheritedHandles() {
        if (FReady)
            DeleteProcThreadAttributeList(FList);
    }
    TInheritedHandles(const TInheritedHandles&) = delete;
    TInheritedHandles& operator=(const TInheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return FList; }

private:
    std::vector<HANDLE> FHandles;
    std::vector<unsigned char> FStorage;
    LPPROC_THREAD_ATTRIBUTE_LIST FList = nullptr;
    bool FReady = false;
};

void MakeInheritable(const THandle& handle) {
    if (!SetHandleInformation(handle.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        Fail(ELaunchError::TStage::Pipe);
}

} // namespace

struct TInterrupt::TImpl {
    THandle Event = MakeEvent();
};

TInterrupt::TInterrupt() : FImpl(std::make_unique<TImpl>()) {}
TInterrupt::~TInterrupt() = default;

void TInterrupt::Raise() noexcept {
    SetEvent(FImpl->Event.Get());
}

void TInterrupt::Reset() noexcept {
    ResetEvent(FImpl->Event.Get());
}

bool TInterrupt::IsRaised() const noexcept {
    return WaitForSingleObject(FImpl->Event.Get(), 0) == WAIT_OBJECT_0;
}

struct TChildProcess::TImpl {
    THandle Job;
    THandle Process;
    THandle Input; // kept open and never written, so the child reads no end of input
    THandle Output;
    bool Ended = false;

    THandle ReadDone = MakeEvent();
    THandle DrainStop = MakeEvent(); // stays set once raised, so no stop request is missed
};

TChildProcess::TChildProcess(std::u16string_view program, std::u16string_view commandLine)
    : FImpl(std::make_unique<TImpl>()) {
    // A command line ends at its first NUL, as it does for the system's own process start.
    commandLine = commandLine.substr(0, commandLine.find(u'\0'));
    TPipe input = MakePipe();
    TPipe output = MakeOutputPipe();
    MakeInheritable(input.Read);
    MakeInheritable(output.Write);
    const TInheritedHandles inherited({input.Read.Get(), output.Write.Get()});
    FImpl->Job = MakeKillOnCloseJob();

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = input.Read.Get();
    startup.StartupInfo.hStdOutput = output.Write.Get();
    startup.StartupInfo.hStdError = output.Write.Get();
    startup.lpAttributeList = inherited.Get();

    // Named explicitly, so the system never picks a program out of the command line.
    const std::wstring application(program.begin(), program.end());
    std::wstring line(commandLine.begin(), commandLine.end());
    PROCESS_INFORMATION started{};
    // Suspended until it is in the job, so that not even its first instant is outside it. A
    // console without a window: a hidden console's window would be handed to Windows Terminal
    // where that is the default terminal, which shows it, and closing it ends the engine.
    if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_SUSPENDED | NORMAL_PRIORITY_CLASS |
                            EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                        nullptr, nullptr, &startup.StartupInfo, &started))
        Fail(ELaunchError::TStage::Process);
    FImpl->Process.Reset(started.hProcess);
    const THandle thread(started.hThread);
    if (!AssignProcessToJobObject(FImpl->Job.Get(), started.hProcess)) {
        const DWORD error = GetLastError();
        Terminate();
        throw ELaunchError(ELaunchError::TStage::Process, SystemText(error));
    }
    ResumeThread(thread.Get());
    FImpl->Input = std::move(input.Write);
    FImpl->Output = std::move(output.Read);
}

TChildProcess::~TChildProcess() {
    Terminate();
}

void TChildProcess::WaitForEnd(const TInterrupt& interrupt) {
    const HANDLE waits[2] = {FImpl->Process.Get(), interrupt.FImpl->Event.Get()};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0)
        FImpl->Ended = true;
}

void TChildProcess::Terminate() noexcept {
    if (FImpl->Ended)
        return;
    TerminateProcess(FImpl->Process.Get(), 0);
    WaitForSingleObject(FImpl->Process.Get(), INFINITE);
    FImpl->Ended = true;
}

void TChildProcess::DrainOutput() noexcept {
    const HANDLE output = FImpl->Output.Get();
    const HANDLE waits[2] = {FImpl->ReadDone.Get(), FImpl->DrainStop.Get()};
    char buffer[16384];
    OVERLAPPED pending{};
    pending.hEvent = FImpl->ReadDone.Get();
    // Ends when every writing end is gone (the read fails with a broken pipe) or on the stop
    // request, which is checked before each read and waited for during it.
    while (WaitForSingleObject(FImpl->DrainStop.Get(), 0) != WAIT_OBJECT_0) {
        DWORD got = 0;
        if (!ReadFile(output, buffer, sizeof buffer, nullptr, &pending)) {
            if (GetLastError() != ERROR_IO_PENDING)
                return;
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                // The buffer belongs to the read until the read is over.
                CancelIoEx(output, &pending);
                GetOverlappedResult(output, &pending, &got, TRUE);
                return;
            }
        }
        if (!GetOverlappedResult(output, &pending, &got, FALSE))
            return;
    }
}

void TChildProcess::StopDraining() noexcept {
    SetEvent(FImpl->DrainStop.Get());
}
