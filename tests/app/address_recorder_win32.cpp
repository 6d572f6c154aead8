// Stands in for a browser in tests: appends the address it was started with and the id of the
// process that started it ("<address> <parent id>") to "<its own path>.opened".
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <tlhelp32.h>

namespace {

DWORD ParentProcessId() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId())
            parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    wchar_t path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 2;
    wcscat(path, L".opened");
    FILE* record = _wfopen(path, L"a");
    if (!record)
        return 2;
    fwprintf(record, L"%ls %lu\n", argv[1], static_cast<unsigned long>(ParentProcessId()));
    fclose(record);
    return 0;
}
