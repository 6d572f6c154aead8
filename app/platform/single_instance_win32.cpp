#include "platform/single_instance.h"

#include <windows.h>

#include <QWidget>
#include <aclapi.h>
#include <sddl.h>
#include <string>
#include <winternl.h>

// The first start creates a small record, a memory section that only administrators may create
// or open, naming the process that holds the instance and, once it is shown, its window. The
// section lives in a private namespace bound to the Administrators group: a process without
// administrator rights can neither create that namespace first nor put a name of its own into
// it. Where the system offers no private namespaces (Wine), the section sits in the session's
// namespace and an existing one is trusted only when the Administrators group or SYSTEM owns it
// and it really bears the session's name there, not that of the object a symbolic link of the
// name leads to; a name taken first by a process without rights then only lets every start run.
// A later start brings the recorded window to the front itself, when that window is the
// recorded process's: the user has just started it, so it may set the foreground window, which
// the first one may not.

namespace {

const wchar_t RecordName[] = L"Veilgate.SingleInstance";
// Owned by the Administrators group, usable by it and SYSTEM alone.
const wchar_t RecordSecurity[] = L"O:BAD:P(A;;GA;;;BA)(A;;GA;;;SY)";
const wchar_t NamespaceSecurity[] = L"D:P(A;;GA;;;BA)(A;;GA;;;SY)";

struct TInstanceRecord {
    DWORD Process;
    // Written once the window exists; an aligned pointer is written and read whole.
    HWND volatile Window;
};

// The first start's view of its record, held until the process ends.
TInstanceRecord* OwnRecord = nullptr;

class TSecurityAttributes {
public:
    explicit TSecurityAttributes(const wchar_t* descriptor) {
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
                descriptor, SDDL_REVISION_1, &FAttributes.lpSecurityDescriptor, nullptr))
            FAttributes.nLength = sizeof FAttributes;
    }
    ~TSecurityAttributes() { LocalFree(FAttributes.lpSecurityDescriptor); }
    TSecurityAttributes(const TSecurityAttributes&) = delete;
    TSecurityAttributes& operator=(const TSecurityAttributes&) = delete;

    SECURITY_ATTRIBUTES* Get() { return FAttributes.nLength ? &FAttributes : nullptr; }

private:
    SECURITY_ATTRIBUTES FAttributes{0, nullptr, FALSE};
};

DWORD OwnSession() {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

// The private namespace of this session's administrators, created or opened and held until the
// process ends (a namespace whose creator closed it opens no more); false where there is none:
// no such facility, or a process without administrator rights.
bool EnterAdministratorsNamespace(const std::wstring& alias) {
    TSecurityAttributes security(NamespaceSecurity);
    HANDLE boundary = CreateBoundaryDescriptorW(L"Veilgate", 0);
    if (!boundary)
        return false;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    HANDLE space = nullptr;
    if (security.Get() &&
        CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
        AddSIDToBoundaryDescriptor(&boundary, administrators)) {
        space = CreatePrivateNamespaceW(security.Get(), boundary, alias.c_str());
        if (!space && GetLastError() == ERROR_ALREADY_EXISTS)
            space = OpenPrivateNamespaceW(boundary, alias.c_str());
    }
    DeleteBoundaryDescriptor(boundary);
    return space != nullptr;
}

bool OwnedByAdministrators(HANDLE object) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool trusted = IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                         IsWellKnownSid(owner, WinLocalSystemSid);
    LocalFree(descriptor);
    return trusted;
}

// Whether the object is the one of that name in the session's own namespace.
bool NamedInSession(HANDLE object, DWORD session) {
    const std::wstring expected =
        (session ? L"\\Sessions\\" + std::to_wstring(session) : std::wstring()) +
        L"\\BaseNamedObjects\\" + RecordName;
    alignas(UNICODE_STRING) BYTE buffer[1024];
    ULONG size = 0;
    if (NtQueryObject(object, static_cast<OBJECT_INFORMATION_CLASS>(1) /* its name */, buffer,
                      sizeof buffer, &size) != 0)
        return false;
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
    return CompareStringOrdinal(name->Buffer, name->Length / sizeof(wchar_t), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

void BringToFront(const TInstanceRecord& record) {
    const HWND window = record.Window;
    DWORD process = 0;
    if (!window || !GetWindowThreadProcessId(window, &process) || process != record.Process ||
        !IsWindowVisible(window))
        return; // still on its way up: it shows itself
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

} // namespace

bool ClaimSingleInstance() {
    TSecurityAttributes security(RecordSecurity);
    if (!security.Get())
        return true;
    const DWORD session = OwnSession();
    const std::wstring alias = L"Veilgate-" + std::to_wstring(session);
    const bool inPrivateNamespace = EnterAdministratorsNamespace(alias);
    const std::wstring name =
        (inPrivateNamespace ? alias + L"\\" : std::wstring(L"Local\\")) + RecordName;
    // An existing record that cannot be opened, or that is not the administrators', is not
    // ours to trust: that start runs.
    const HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, security.Get(), PAGE_READWRITE,
                                              0, sizeof(TInstanceRecord), name.c_str());
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!section)
        return true;
    auto* record = static_cast<TInstanceRecord*>(
        MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(TInstanceRecord)));
    if (!record) {
        CloseHandle(section);
        return true;
    }
    if (!existed) {
        // Held, with its section, until the process ends.
        record->Process = GetCurrentProcessId();
        OwnRecord = record;
        return true;
    }
    const bool anotherInstance =
        inPrivateNamespace || (OwnedByAdministrators(section) && NamedInSession(section, session));
    if (anotherInstance)
        BringToFront(*record);
    UnmapViewOfFile(record);
    CloseHandle(section);
    return !anotherInstance;
}

void ServeLaterStarts(QWidget& window) {
    if (OwnRecord)
        OwnRecord->Window = reinterpret_cast<HWND>(window.winId());
}
