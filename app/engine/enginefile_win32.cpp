#include "engine/enginefile.h"

#include <windows.h>

namespace {

// For an entry whose attributes cannot be read for another reason (access denied, for one):
// a directory search decides.
bool ListedAsNonFolder(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW(path.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A link's target counts when it opens for reading; a folder does not open without backup
// semantics. A target that another process holds locked against sharing is still there.
bool TargetOpensForReading(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return true;
}

} // namespace

bool EngineFilePresent(const std::u16string& path) {
    const std::wstring file(path.begin(), path.end());
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_INVALID_NAME)
            return false;
        return ListedAsNonFolder(file);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && TargetOpensForReading(file);
}
