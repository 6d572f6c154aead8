#include "platform/single_instance.h"

#include <windows.h>

#include <QWidget>

// A named mutex of the session says which start came first. A later start finds the first
// one's window by a mark on it and brings it to the front itself: the user has just started it,
// so it may set the foreground window, which the first one may not.

namespace {

const wchar_t MutexName[] = L"Local\\Veilgate.SingleInstance";
const wchar_t WindowMark[] = L"Veilgate.MainWindow";

BOOL CALLBACK FindMarkedWindow(HWND window, LPARAM found) {
    if (!GetPropW(window, WindowMark))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

} // namespace

bool ClaimSingleInstance() {
    // Held until the process ends. A mutex that exists but cannot be opened is not ours to
    // trust: that start runs.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName);
    if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS)
        return true;
    CloseHandle(mutex);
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
