#include "child_start_facts.h"

#include <windows.h>

#include <shellapi.h>

namespace {

std::string UTF8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating zero, so é needs 3 bytes and 2 remain. After a failure one
    // byte is kept, so that pop_back has something to remove.
    std::string bytes(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back(); // the terminating zero
    return bytes;
}

} // namespace

// argv holds the arguments in the ANSI code page; the command line itself is UTF-16.
std::vector<std::string> ChildArguments(int, char**) {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; split != nullptr && i < count; ++i)
        arguments.push_back(UTF8(split[i]));
    // The array and its strings are one block, so a single call frees both.
    LocalFree(split);
    return arguments;
}

bool WriteChildStartFacts(std::ostream& out) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    out << "show-window ";
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        out << startup.wShowWindow << '\n';
    else
        out << "none\n";
    out << "console-window " << (GetConsoleWindow() != nullptr ? "present" : "none") << '\n';
    return true;
}
