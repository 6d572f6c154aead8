// Usage: stubborn_window CAPTION
// In veilgate.exe's place: a window captioned as the program's that ignores requests to close,
// as a program that hangs.
#include <windows.h>

namespace {

LRESULT CALLBACK Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    return message == WM_CLOSE ? 0 : DefWindowProcW(window, message, w, l);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    WNDCLASSW kind{};
    kind.lpfnWndProc = Handle;
    kind.lpszClassName = L"stubborn";
    RegisterClassW(&kind);
    CreateWindowW(L"stubborn", argc > 1 ? argv[1] : L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                  300, 100, nullptr, nullptr, nullptr, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
