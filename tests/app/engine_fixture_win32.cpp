#include "engine_fixture.h"

#include <windows.h>

#include <istream>

bool ProcessGone(pid_t pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return true;
    // An ended process can still be opened while others hold handles to it, so its signalled state
    // decides; the zero timeout only polls.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::u16string NotAProgramText() {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ERROR_BAD_EXE_FORMAT, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::u16string text(reinterpret_cast<const char16_t*>(message), length);
    LocalFree(message);
    // System messages end in a line break, which the expected text must not have.
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.pop_back();
    return text;
}

bool ReadReportHead(std::istream& in, TEngineReport& report) {
    return static_cast<bool>(in >> report.Pid >> report.ShowWindow >> report.ConsoleWindow >>
                             report.Descendant);
}
