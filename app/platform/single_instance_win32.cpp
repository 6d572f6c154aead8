#include "platform/single_instance.h"

#include <windows.h>

#include <QWidget>
#include <aclapi.h>
#include <sddl.h>

// A named mutex of the session says which start came first. Any process of the session may
// create that name, so a start trusts an existing mutex only when the Administrators group or
// SYSTEM owns it, which a process without administrator rights cannot arrange: a name taken
// first by such a process does not stop the program, it only lets another start run too. A
// later start finds the first one's window by a mark on it and brings it to the front itself:
// the user has just started it, so it may set the foreground window, which the first one may
// not.

namespace {

const wchar_t MutexName[] = L"Local\\Veilgate.SingleInstance";
// Owned by the Administrators group, usable by it and SYSTEM alone.
const wchar_t MutexSecurity[] = L"O:BAD:P(A;;GA;;;BA)(A;;GA;;;SY)";
const wchar_t WindowMark[] = L"Veilgate.MainWindow";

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

BOOL CALLBACK FindMarkedWindow(HWND window, LPARAM found) {
    if (!GetPropW(window, WindowMark))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

} // namespace

bool ClaimSingleInstance() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(MutexSecurity, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return true;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // Held until the process ends. A mutex that exists but cannot be opened, or that someone
    // else owns, is not ours to trust: that start runs.
    const HANDLE mutex = CreateMutexW(&attributes, FALSE, MutexName);
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    if (!mutex || error != ERROR_ALREADY_EXISTS)
        return true;
    const bool anotherInstance = OwnedByAdministrators(mutex);
    CloseHandle(mutex);
    if (!anotherInstance)
        return true;
    HWND window = nullptr;
    EnumWindows(FindMarkedWindow, reinterpret_cast<LPARAM>(&window));
    if (window && IsWindowVisible(window)) {
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
    }
    return false;
}

void ServeLaterStarts(QWidget& window) {
    SetPropW(reinterpret_cast<HWND>(window.winId()), WindowMark, reinterpret_cast<HANDLE>(1));
}
