// Stands in for a browser in tests: appends the address it was started with and the id of the
// process that started it ("<address> <parent id>") to "<its own path>.opened".
#include "process_list_win32.h"

#include <cstdio>
#include <cwchar>

namespace {

DWORD ParentProcessId() {
    for (const PROCESSENTRY32W& entry : ProcessList().value_or(std::vector<PROCESSENTRY32W>()))
        if (entry.th32ProcessID == GetCurrentProcessId())
            return entry.th32ParentProcessID;
    return 0;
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
