// Usage: window_texts CAPTION
// Prints the texts of the child windows of every top-level window whose caption begins with
// CAPTION (a message box's text among them), one a line, in UTF-8.
#include <windows.h>

#include <cwchar>

namespace {

void Print(HWND window) {
    wchar_t text[4096];
    char line[16384];
    int size = GetWindowTextW(window, text, 4096);
    size = WideCharToMultiByte(CP_UTF8, 0, text, size, line, sizeof line - 1, nullptr, nullptr);
    line[size++] = '\n';
    DWORD wrote = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(size), &wrote, nullptr);
}

BOOL CALLBACK Child(HWND window, LPARAM) {
    Print(window);
    return TRUE;
}

BOOL CALLBACK Top(HWND window, LPARAM caption) {
    const auto* prefix = reinterpret_cast<const wchar_t*>(caption);
    wchar_t text[512];
    GetWindowTextW(window, text, 512);
    if (std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0)
        EnumChildWindows(window, Child, 0);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1)
        EnumWindows(Top, reinterpret_cast<LPARAM>(argv[1]));
    return 0;
}
