#pragma once

// What the installer's folder tool decides, apart from the system that it asks: which folders
// someone without administrator rights could still change, and what becomes of each entry of a
// folder that an install takes. Everything in the install folder runs with administrator
// rights.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace installfolder {

// One access control entry, with its trustee as a SID string ("S-1-5-32-544").
struct TAce {
    bool Allows = true;
    // Applies only to what is created below, not to the object itself.
    bool InheritOnly = false;
    std::uint32_t Mask = 0;
    std::wstring Sid;
};

// An object's owner and its DACL; without a DACL everyone may do everything.
struct TDescriptor {
    std::wstring Owner;
    bool HasDacl = true;
    std::vector<TAce> Aces;
};

// Administrators, SYSTEM and TrustedInstaller, and the SIDs in alsoTrusted.
bool TrustedSid(const std::wstring& sid, const std::vector<std::wstring>& alsoTrusted);

// Whether someone else than those may rename, delete, re-permission or take over the folder, or
// delete what lies in it: its owner, or an entry that gives them such a right. A volume's root
// cannot be renamed or deleted, so there that right does not count.
bool OthersMayChange(const TDescriptor& descriptor, bool volumeRoot,
                     const std::vector<std::wstring>& alsoTrusted);

// Paths relative to the install folder, compared as Windows compares file names of ours
// (ASCII letters in either case).
class TRelativePaths {
public:
    void Add(const std::wstring& path);
    bool Contains(const std::wstring& path) const;
    bool Empty() const { return FPaths.empty(); }

private:
    std::set<std::wstring> FPaths;
};

// An entry of a folder as the system lists it; Link: a junction, symbolic link or other
// reparse point, which is never followed.
struct TEntry {
    std::wstring Name;
    bool Folder = false;
    bool Link = false;
};

// The entries of the install folder's subfolder at the relative path ("" for the folder itself).
using TLister = std::function<std::vector<TEntry>(const std::wstring& relative)>;

// What an install does with one entry: keep it (what the user placed in vendor\, the engine)
// or remove it (everything else: the earlier version's files and whatever it did not place).
struct TStep {
    std::wstring Path;
    bool Folder = false;
    bool Link = false;
    bool Keep = false;
};

// Every entry of the install folder, each folder's contents before the folder itself. The
// earlier version's files in vendor\ (listed) go too; links are removed, never entered.
std::vector<TStep> PlanTake(const TLister& list, const TRelativePaths& earlierFiles);

// Whether the plan removes a program at the top of the folder: a Veilgate that is not the
// installed one, such as the portable copy from the zip.
bool HoldsPortableCopy(const std::vector<TStep>& plan);

} // namespace installfolder
