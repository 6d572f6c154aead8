/*
 * Walks a snapshot of the system's processes and looks for one whose parent id is this process.
 */
#include "no_child_left.h"

#include <windows.h>

#include <tlhelp32.h>

bool NoChildLeft() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    bool childFound = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !childFound;
         more = Process32NextW(snapshot, &entry))
        childFound = entry.th32ParentProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return !childFound;
}
