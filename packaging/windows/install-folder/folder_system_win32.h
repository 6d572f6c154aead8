#pragma once

// The file system as the folder tool sees it: paths on fixed drives of this machine, opened
// without following links, their owners and DACLs, and the changes it makes. Paths are full
// ("C:\Program Files\Veilgate"); the system is given them in their "\\?\" form, so that names
// Win32 would alter (trailing dots and blanks) are reached as they are.

#include "folder_rules.h"

#include <windows.h>

#include <string>
#include <vector>

namespace installfolder {

// The full path of a folder on a fixed drive of this machine ("C:\A\B", no trailing
// backslash), or empty when it names none or a volume's root.
std::wstring FullFolderPath(const std::wstring& given);

// The root and every folder down to the path: "C:\", "C:\A", "C:\A\B".
std::vector<std::wstring> PathFolders(const std::wstring& full);

struct TFound {
    bool Exists = false;
    bool Folder = false;
    bool Link = false;
    TDescriptor Descriptor;
    // Not 0 when the entry exists but could not be read.
    DWORD Error = 0;
};

// What lies at the path, itself when it is a link.
TFound Inspect(const std::wstring& path);

// The entries of a folder, links not followed; throws TSystemError when it cannot be listed.
std::vector<TEntry> ListFolder(const std::wstring& path);

struct TSystemError {
    std::wstring Path;
    DWORD Error;
};

// A handle for changing the entry's owner and DACL, itself when it is a link; throws.
class TSecurityHandle {
public:
    // exclusive: until the handle closes, nobody may rename or delete the entry.
    TSecurityHandle(const std::wstring& path, bool exclusive);
    ~TSecurityHandle();
    TSecurityHandle(const TSecurityHandle&) = delete;
    TSecurityHandle& operator=(const TSecurityHandle&) = delete;

    // Whether it is a folder and not a link.
    bool RealFolder() const;
    TDescriptor Describe() const;
    // Sets what `set` names of the descriptor; throws.
    void Apply(SECURITY_INFORMATION set, PSECURITY_DESCRIPTOR descriptor) const;

private:
    std::wstring FPath;
    HANDLE FHandle;
};

// Makes the folder with that descriptor, which it has from its first moment; false when
// something of that name exists already. Throws on other errors.
bool CreateFolder(const std::wstring& path, PSECURITY_DESCRIPTOR descriptor);

// Removes the file, the empty folder or the link itself (never what a link leads to); throws.
void RemoveEntry(const std::wstring& path);

// The value names under HKLM\key (64-bit view); none when the key does not exist.
std::vector<std::wstring> ValueNames(const std::wstring& key);

} // namespace installfolder
