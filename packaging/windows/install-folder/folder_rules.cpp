/*
 * Answers two questions about a folder: whether its security descriptor lets accounts outside a
 * trusted set change it, and what is to happen to each thing inside it. For the second, a
 * recursive walk over the caller's lister flattens the tree into steps, each marked as kept or
 * not, and a finished plan can then be searched for the program at its top level. Paths are
 * relative to the folder and compare without regard to ASCII case.
 */
#include "folder_rules.h"

#include <algorithm>

namespace installfolder {

namespace {

const std::wstring Administrators = L"S-1-5-32-544";
const std::wstring System = L"S-1-5-18";
const std::wstring TrustedInstaller =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
// Stand for the object's owner: CREATOR OWNER in what is inherited, OWNER RIGHTS in place.
const std::wstring CreatorOwner = L"S-1-3-0";
const std::wstring OwnerRights = L"S-1-3-4";

constexpr std::uint32_t Delete = 0x00010000;
constexpr std::uint32_t WriteDac = 0x00040000;
constexpr std::uint32_t WriteOwner = 0x00080000;
constexpr std::uint32_t DeleteChild = 0x00000040;
constexpr std::uint32_t GenericAll = 0x10000000;

const std::wstring Vendor = L"vendor";
const std::wstring Program = L"veilgate.exe";

std::wstring Folded(std::wstring path) {
    std::transform(path.begin(), path.end(), path.begin(),
                   [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; });
    return path;
}

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
    return folder.empty() ? name : folder + L'\\' + name;
}

// Adds the steps for what lies in the folder at the relative path.
void PlanFolder(const TLister& list, const std::wstring& folder, bool inVendor,
                const TRelativePaths& earlierFiles, std::vector<TStep>& plan) {
    // A folder's own step follows those of its contents, so a plan carried out in order meets a
    // folder only after what it holds.
    for (const TEntry& entry : list(folder)) {
        const std::wstring path = Joined(folder, entry.Name);
        // Only a folder directly under the root starts the vendor area; the flag then passes down
        // to everything below it.
        const bool vendorHere =
            inVendor || (folder.empty() && entry.Folder && Folded(entry.Name) == Vendor);
        // Links get a step of their own but are not entered, which keeps the walk inside the tree
        // and out of link cycles.
        if (entry.Folder && !entry.Link)
            PlanFolder(list, path, vendorHere, earlierFiles, plan);
        // In the vendor area folders stay, and so do files that `earlierFiles` does not list;
        // links never do. For "vendor\a.txt", being listed means Keep is false.
        const bool keep =
            vendorHere && !entry.Link && (entry.Folder || !earlierFiles.Contains(path));
        plan.push_back({path, entry.Folder, entry.Link, keep});
    }
}

} // namespace

bool TrustedSid(const std::wstring& sid, const std::vector<std::wstring>& alsoTrusted) {
    return sid == Administrators || sid == System || sid == TrustedInstaller ||
           std::find(alsoTrusted.begin(), alsoTrusted.end(), sid) != alsoTrusted.end();
}

bool OthersMayChange(const TDescriptor& descriptor, bool volumeRoot,
                     const std::vector<std::wstring>& alsoTrusted) {
    // An owner can rewrite the access list whatever it says, and an object without one is open to
    // everybody.
    if (!TrustedSid(descriptor.Owner, alsoTrusted) || !descriptor.HasDacl)
        return true;
    // The right to delete does not count on a volume's root: an outsider's entry with mask
    // 00010000 alone gives true for a folder and false for a root.
    const std::uint32_t changes =
        (volumeRoot ? 0 : Delete) | WriteDac | WriteOwner | DeleteChild | GenericAll;
    // Deny entries are not weighed against allow entries, so one matching allow is enough.
    // Inherit-only entries do not apply to the object itself, and the two owner SIDs stand for an
    // owner already found trusted above.
    return std::any_of(descriptor.Aces.begin(), descriptor.Aces.end(), [&](const TAce& ace) {
        return ace.Allows && !ace.InheritOnly && (ace.Mask & changes) &&
               !TrustedSid(ace.Sid, alsoTrusted) && ace.Sid != CreatorOwner &&
               ace.Sid != OwnerRights;
    });
}

void TRelativePaths::Add(const std::wstring& path) {
    FPaths.insert(Folded(path));
}

bool TRelativePaths::Contains(const std::wstring& path) const {
    return FPaths.count(Folded(path)) != 0;
}

std::vector<TStep> PlanTake(const TLister& list, const TRelativePaths& earlierFiles) {
    std::vector<TStep> plan;
    PlanFolder(list, L"", false, earlierFiles, plan);
    return plan;
}

bool HoldsPortableCopy(const std::vector<TStep>& plan) {
    // The whole relative path is compared, so a file of that name in a subfolder does not count.
    return std::any_of(plan.begin(), plan.end(), [](const TStep& step) {
        return !step.Keep && !step.Folder && Folded(step.Path) == Program;
    });
}

} // namespace installfolder
