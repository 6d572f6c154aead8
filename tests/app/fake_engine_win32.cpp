// Stands in for the engine in the Windows tests. Reports what it was started with to
// "<own path>.report": its process id, the window state its starter asked for ("none" when
// it asked for none), then every argument after the program name in UTF-8, each ending in a
// NUL. Then it waits until it is killed, unless told otherwise:
//   --flood         first writes 4 MiB to standard output and 4 MiB to standard error
//   --exit-at-once  ends right after reporting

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
    if (given(L"--flood")) {
        Flood(GetStdHandle(STD_OUTPUT_HANDLE));
        Flood(GetStdHandle(STD_ERROR_HANDLE));
    }

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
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
        for (const std::wstring& argument : arguments)
            out << UTF8(argument) << '\0';
    }
    // Readers never see half a report.
    MoveFileExW((report + L".part").c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (given(L"--exit-at-once"))
        return 0;
    Sleep(INFINITE);
}
