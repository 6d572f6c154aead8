// Windows: the program started directly with a console that has no window, awaited without a
// limit.
#include "mtu/hidden_run.h"

#include <windows.h>

#include <string>

void RunHiddenAndWait(std::u16string_view program, std::u16string_view parameters) noexcept {
    try {
        const std::wstring application(program.begin(), program.end());
        // The program's name as the first token, quoted, so that the parameters read as they
        // would after it in any command line.
        std::wstring line = L"\"" + application + L"\" ";
        line.append(parameters.begin(), parameters.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION started{};
        // No console window: a hidden console's window would be handed to Windows Terminal where
        // that is the default terminal, which shows it. Nothing of ours is inherited.
        if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE,
                            CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started))
            return;
        CloseHandle(started.hThread);
        WaitForSingleObject(started.hProcess, INFINITE);
        CloseHandle(started.hProcess);
    } catch (...) {
        // Reports nothing, like a program that cannot start.
    }
}
