#include "folder_system_win32.h"

#include <aclapi.h>
#include <sddl.h>

namespace installfolder {

namespace {

std::wstring Long(const std::wstring& path) {
    return L"\\\\?\\" + path;
}

bool Missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text))
        return std::wstring();
    std::wstring result(text);
    LocalFree(text);
    return result;
}

// The allowing entries of the DACL, the trustee of a kind this tool does not read left empty
// (so untrusted); denying and auditing entries only take rights away.
TDescriptor Descriptor(PSID owner, PACL dacl) {
    TDescriptor descriptor;
    descriptor.Owner = SidText(owner);
    descriptor.HasDacl = dacl != nullptr;
    for (DWORD index = 0; dacl && index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(dacl, index, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        TAce ace;
        ace.InheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
            ace.Mask = allowed->Mask;
            ace.Sid = SidText(const_cast<DWORD*>(&allowed->SidStart));
            break;
        }
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            ace.Mask = static_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(entry)->Mask;
            break;
        default:
            ace.Allows = false;
        }
        descriptor.Aces.push_back(ace);
    }
    return descriptor;
}

TDescriptor Describe(HANDLE handle, const std::wstring& path) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR whole = nullptr;
    const DWORD error = GetSecurityInfo(handle, SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                        &owner, nullptr, &dacl, nullptr, &whole);
    if (error != ERROR_SUCCESS)
        throw TSystemError{path, error};
    TDescriptor descriptor = Descriptor(owner, dacl);
    LocalFree(whole);
    return descriptor;
}

DWORD Attributes(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(handle, &information) ? information.dwFileAttributes
                                                            : INVALID_FILE_ATTRIBUTES;
}

// Opened as itself, links included; every kind of sharing, so that nobody is disturbed.
HANDLE Open(const std::wstring& path, DWORD access, DWORD sharing) {
    return CreateFileW(Long(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

constexpr DWORD AllSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

std::wstring FullFolderPath(const std::wstring& given) {
    // Relative paths, other volumes' devices and network shares are not folders of this
    // machine's drives.
    if (given.size() < 3 || given[1] != L':' || (given[2] != L'\\' && given[2] != L'/'))
        return std::wstring();
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (!size)
        return std::wstring();
    std::wstring full(size, L'\0');
    full.resize(GetFullPathNameW(given.c_str(), size, full.data(), nullptr));
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    // A volume's root is no folder of an install's own.
    const wchar_t drive = full[0] | 0x20;
    if (full.size() <= 3 || drive < L'a' || drive > L'z' || full.compare(1, 2, L":\\") != 0 ||
        GetDriveTypeW(full.substr(0, 3).c_str()) != DRIVE_FIXED)
        return std::wstring();
    return full;
}

std::vector<std::wstring> PathFolders(const std::wstring& full) {
    std::vector<std::wstring> folders{full.substr(0, 3)};
    for (std::size_t at = full.find(L'\\', 3); at != std::wstring::npos;
         at = full.find(L'\\', at + 1))
        folders.push_back(full.substr(0, at));
    folders.push_back(full);
    return folders;
}

TFound Inspect(const std::wstring& path) {
    TFound found;
    const HANDLE handle = Open(path, READ_CONTROL | FILE_READ_ATTRIBUTES, AllSharing);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        found.Exists = !Missing(error);
        found.Error = found.Exists ? error : 0;
        return found;
    }
    found.Exists = true;
    const DWORD attributes = Attributes(handle);
    found.Folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    found.Link =
        attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    try {
        found.Descriptor = Describe(handle, path);
    } catch (const TSystemError& failure) {
        found.Error = failure.Error;
    }
    CloseHandle(handle);
    return found;
}

std::vector<TEntry> ListFolder(const std::wstring& path) {
    std::vector<TEntry> entries;
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileExW(Long(path + L"\\*").c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        throw TSystemError{path, GetLastError()};
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        entries.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    } while (FindNextFileW(search, &data));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES)
        throw TSystemError{path, error};
    return entries;
}

TSecurityHandle::TSecurityHandle(const std::wstring& path, bool exclusive)
    : FPath(path), FHandle(Open(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES,
                                exclusive ? FILE_SHARE_READ | FILE_SHARE_WRITE : AllSharing)) {
    if (FHandle == INVALID_HANDLE_VALUE)
        throw TSystemError{path, GetLastError()};
}

TSecurityHandle::~TSecurityHandle() {
    CloseHandle(FHandle);
}

bool TSecurityHandle::RealFolder() const {
    const DWORD attributes = Attributes(FHandle);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

TDescriptor TSecurityHandle::Describe() const {
    return installfolder::Describe(FHandle, FPath);
}

void TSecurityHandle::Apply(SECURITY_INFORMATION set, PSECURITY_DESCRIPTOR descriptor) const {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD error =
        SetSecurityInfo(FHandle, SE_FILE_OBJECT, set, owner, nullptr, dacl, nullptr);
    if (error != ERROR_SUCCESS)
        throw TSystemError{FPath, error};
}

bool CreateFolder(const std::wstring& path, PSECURITY_DESCRIPTOR descriptor) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    if (CreateDirectoryW(Long(path).c_str(), &attributes))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS)
        return false;
    throw TSystemError{path, error};
}

void RemoveEntry(const std::wstring& path) {
    const HANDLE handle =
        Open(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, AllSharing);
    if (handle == INVALID_HANDLE_VALUE)
        throw TSystemError{path, GetLastError()};
    // A read-only file would refuse to go.
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
        basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
        SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool removed =
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!removed)
        throw TSystemError{path, error};
}

std::vector<std::wstring> ValueNames(const std::wstring& key) {
    std::vector<std::wstring> names;
    HKEY opened = nullptr;
    const LSTATUS status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened);
    if (status == ERROR_FILE_NOT_FOUND)
        return names;
    if (status != ERROR_SUCCESS)
        throw TSystemError{L"HKLM\\" + key, static_cast<DWORD>(status)};
    std::wstring name(32768, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        const LSTATUS next =
            RegEnumValueW(opened, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (next != ERROR_SUCCESS)
            break;
        names.emplace_back(name.data(), length);
    }
    RegCloseKey(opened);
    return names;
}

} // namespace installfolder
