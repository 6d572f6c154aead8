// Stands in for the engine in the Windows tests. Reports what it was started with to
// "<own path>.report": its process id, the window state its starter asked for ("none" when
// it asked for none), whether it has a console window ("present" or "none"), the id of the
// process it started (0 for none), then every argument after the program name in UTF-8, each
// ending in a NUL. Then it waits until it is killed, unless told
// otherwise:
//   --flood         first writes 4 MiB to standard output and 4 MiB to standard error
//   --exit-at-once  ends right after reporting
//   --descendant    first starts a copy of itself that holds its standard output and waits
//                   until it is killed

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <shellapi.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string UTF8(std::wstring_view text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

void Flood(HANDLE stream) {
    const std::string block(64 * 1024, 'x');
    for (int i = 0; i < 64; ++i) {
        DWORD wrote = 0;
        if (!WriteFile(stream, block.data(), static_cast<DWORD>(block.size()), &wrote, nullptr))
            return;
    }
}

// Starts a copy of this program that inherits our standard output; its process id, 0 on failure.
DWORD StartDescendant(const wchar_t* self) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring line = L"\"" + std::wstring(self) + L"\" --hold-output";
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started))
        return 0;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return started.dwProcessId;
}

} // namespace

int main() {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::vector<std::wstring> arguments(split + 1, split + count);
    LocalFree(split);
    auto given = [&](std::wstring_view flag) {
        for (const std::wstring& argument : arguments)
            if (argument == flag)
                return true;
        return false;
    };
    if (given(L"--hold-output"))
        Sleep(INFINITE);
    if (given(L"--flood")) {
        Flood(GetStdHandle(STD_OUTPUT_HANDLE));
        Flood(GetStdHandle(STD_ERROR_HANDLE));
    }

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const DWORD descendant = given(L"--descendant") ? StartDescendant(self) : 0;
    const std::wstring report = std::wstring(self) + L".report";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    {
        std::ofstream out(std::filesystem::path(report + L".part"), std::ios::binary);
        out << GetCurrentProcessId() << '\n';
        if (startup.dwFlags & STARTF_USESHOWWINDOW)
            out << startup.wShowWindow << '\n';
        else
            out << "none\n";
        out << (GetConsoleWindow() != nullptr ? "present" : "none") << '\n';
        out << descendant << '\n';
        for (const std::wstring& argument : arguments)
            out << UTF8(argument) << '\0';
    }
    // Readers never see half a report.
    MoveFileExW((report + L".part").c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (given(L"--exit-at-once"))
        return 0;
    Sleep(INFINITE);
}
