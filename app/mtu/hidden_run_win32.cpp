// Windows: the program through the shell with its window hidden, awaited without a limit.
#include "mtu/hidden_run.h"

#include <windows.h>

#include <shellapi.h>
#include <string>

void RunHiddenAndWait(std::u16string_view program, std::u16string_view parameters) noexcept {
    // With no file the shell would open a folder window instead.
    if (program.empty())
        return;
    try {
        const std::wstring file(program.begin(), program.end());
        const std::wstring arguments(parameters.begin(), parameters.end());
        SHELLEXECUTEINFOW request{};
        request.cbSize = sizeof request;
        request.fMask = SEE_MASK_NOCLOSEPROCESS;
        request.lpVerb = L"Open";
        request.lpFile = file.c_str();
        request.lpParameters = arguments.c_str();
        request.nShow = SW_HIDE;
        if (!ShellExecuteExW(&request))
            return;
        if (request.hProcess != nullptr) {
            WaitForSingleObject(request.hProcess, INFINITE);
            CloseHandle(request.hProcess);
        }
    } catch (...) {
        // Reports nothing, like a program that cannot start.
    }
}
