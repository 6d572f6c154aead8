#pragma once

#include <windows.h>

#include <optional>
#include <tlhelp32.h>
#include <vector>

// The system's processes at this moment; nothing when the list cannot be had.
inline std::optional<std::vector<PROCESSENTRY32W>> ProcessList() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<PROCESSENTRY32W> processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        processes.push_back(entry);
    CloseHandle(snapshot);
    return processes;
}
