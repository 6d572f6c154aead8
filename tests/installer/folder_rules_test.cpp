#include "folder_rules.h"

#include <gtest/gtest.h>
#include <map>

using namespace installfolder;

namespace {

const std::wstring Administrators = L"S-1-5-32-544";
const std::wstring System = L"S-1-5-18";
const std::wstring TrustedInstaller =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const std::wstring Users = L"S-1-5-32-545";
const std::wstring AuthenticatedUsers = L"S-1-5-11";
const std::wstring Everyone = L"S-1-1-0";
const std::wstring CreatorOwner = L"S-1-3-0";
const std::wstring OwnerRights = L"S-1-3-4";
const std::wstring AllApplicationPackages = L"S-1-15-2-1";
const std::wstring AUser = L"S-1-5-21-1004336348-1177238915-682003330-1001";

constexpr std::uint32_t FullControl = 0x001F01FF;
constexpr std::uint32_t Modify = 0x001301BF;
constexpr std::uint32_t ReadAndRun = 0x001200A9;
constexpr std::uint32_t AddSubfolder = 0x00000004;
constexpr std::uint32_t DeleteChild = 0x00000040;
constexpr std::uint32_t WriteDac = 0x00040000;
constexpr std::uint32_t GenericAll = 0x10000000;

TAce Allow(const std::wstring& sid, std::uint32_t mask) {
    return {true, false, mask, sid};
}
TAce Inherited(const std::wstring& sid, std::uint32_t mask) {
    return {true, true, mask, sid};
}
TAce Deny(const std::wstring& sid, std::uint32_t mask) {
    return {false, false, mask, sid};
}

// The folders as Windows 10 has them, and what users and administrators make of them.
TEST(FolderRules, OnlyWhatTheTrustedAloneCanRenameOrRepermissionIsTaken) {
    const TDescriptor locked{
        Administrators,
        true,
        {Allow(Administrators, FullControl), Allow(System, FullControl), Allow(Users, ReadAndRun)}};
    const struct {
        const char* what;
        TDescriptor descriptor;
        bool root;
        bool changeable;
    } cases[] = {
        {"C:\\: users may add folders, and change what they add",
         {System,
          true,
          {Allow(Administrators, FullControl), Allow(System, FullControl), Allow(Users, ReadAndRun),
           Allow(AuthenticatedUsers, AddSubfolder), Inherited(AuthenticatedUsers, Modify)}},
         true,
         false},
        {"C:\\Program Files",
         {TrustedInstaller,
          true,
          {Allow(TrustedInstaller, FullControl), Allow(System, Modify),
           Inherited(System, GenericAll), Allow(Administrators, Modify),
           Inherited(Administrators, GenericAll), Allow(Users, ReadAndRun),
           Inherited(CreatorOwner, GenericAll), Allow(AllApplicationPackages, ReadAndRun)}},
         false,
         false},
        {"D:\\ formatted by Windows: users may modify the root itself, which cannot be renamed",
         {Administrators,
          true,
          {Allow(Administrators, FullControl), Allow(System, FullControl),
           Allow(AuthenticatedUsers, Modify), Allow(Users, ReadAndRun)}},
         true,
         false},
        {"an administrator's D:\\Apps, modifiable by users as D:\\ passes on",
         {Administrators,
          true,
          {Allow(Administrators, FullControl), Allow(System, FullControl),
           Allow(AuthenticatedUsers, Modify), Allow(Users, ReadAndRun)}},
         false,
         true},
        {"a user's own folder", {AUser, true, locked.Aces}, false, true},
        {"the folder as the installer locks it", locked, false, false},
        {"everyone's full control added to an administrators' folder",
         {Administrators, true, {Allow(Administrators, FullControl), Allow(Everyone, FullControl)}},
         false,
         true},
        {"users may delete what lies in it",
         {Administrators, true, {Allow(Administrators, FullControl), Allow(Users, DeleteChild)}},
         false,
         true},
        {"users may change its permissions",
         {Administrators, true, {Allow(Administrators, FullControl), Allow(Users, WriteDac)}},
         false,
         true},
        {"an entry of a kind not read, which grants a change right",
         {Administrators, true, {Allow(Administrators, FullControl), Allow(L"", WriteDac)}},
         false,
         true},
        {"no DACL: everyone may do everything", {Administrators, false, {}}, false, true},
        {"a denial takes rights away only",
         {Administrators, true, {Deny(Everyone, FullControl), Allow(Administrators, FullControl)}},
         false,
         false},
        {"the owner's own entries, the owner trusted",
         {System, true, {Allow(OwnerRights, FullControl), Allow(CreatorOwner, FullControl)}},
         false,
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OthersMayChange(c.descriptor, c.root, {}), c.changeable) << c.what;
}

TEST(FolderRules, AnOwnerTrustedBesidesTheAdministratorsCounts) {
    const TDescriptor owned{AUser, true, {Allow(AUser, FullControl)}};
    EXPECT_TRUE(OthersMayChange(owned, false, {}));
    EXPECT_FALSE(OthersMayChange(owned, false, {AUser}));
}

// A folder tree of the test's own; listing a link or what is no folder fails the test.
class TTree {
public:
    TTree(std::map<std::wstring, std::vector<TEntry>> folders) : FFolders(std::move(folders)) {}

    TLister Lister() {
        return [this](const std::wstring& relative) {
            const auto found = FFolders.find(relative);
            if (found == FFolders.end()) {
                ADD_FAILURE() << "listed what is no folder of the tree: "
                              << std::string(relative.begin(), relative.end());
                return std::vector<TEntry>();
            }
            return found->second;
        };
    }

private:
    std::map<std::wstring, std::vector<TEntry>> FFolders;
};

TEntry File(const std::wstring& name) {
    return {name, false, false};
}
TEntry Folder(const std::wstring& name) {
    return {name, true, false};
}
TEntry FolderLink(const std::wstring& name) {
    return {name, true, true};
}
TEntry FileLink(const std::wstring& name) {
    return {name, false, true};
}

// An earlier install that others could change: a planted library and plug-in, a replaced
// uninstaller, links planted to lead the removal elsewhere, the user's engine in vendor\.
TEST(FolderRules, AnInstallKeepsOnlyTheUsersEngineAndRemovesLinksWithoutEnteringThem) {
    TTree tree({
        {L"",
         {File(L"veilgate.exe"), File(L"uninstall.exe"), File(L"version.dll"),
          Folder(L"imageformats"), FolderLink(L"platforms"), Folder(L"Vendor")}},
        {L"imageformats", {File(L"qgif.dll")}},
        {L"Vendor", {Folder(L"x86_64"), Folder(L"x86"), FileLink(L"engine.lnk")}},
        {L"Vendor\\x86_64",
         {File(L"goodbyedpi.exe"), File(L"WinDivert64.sys"), File(L"README.txt")}},
        {L"Vendor\\x86", {File(L"README.txt"), FolderLink(L"elsewhere")}},
    });
    TRelativePaths earlier;
    earlier.Add(L"veilgate.exe");
    earlier.Add(L"vendor\\x86_64\\readme.TXT");
    earlier.Add(L"VENDOR\\X86\\README.TXT");

    const std::vector<TStep> plan = PlanTake(tree.Lister(), earlier);

    const std::vector<std::pair<std::wstring, bool>> expected = {
        {L"veilgate.exe", false},
        {L"uninstall.exe", false},
        {L"version.dll", false},
        {L"imageformats\\qgif.dll", false},
        {L"imageformats", false},
        {L"platforms", false},
        {L"Vendor\\x86_64\\goodbyedpi.exe", true},
        {L"Vendor\\x86_64\\WinDivert64.sys", true},
        {L"Vendor\\x86_64\\README.txt", false},
        {L"Vendor\\x86_64", true},
        {L"Vendor\\x86\\README.txt", false},
        {L"Vendor\\x86\\elsewhere", false},
        {L"Vendor\\x86", true},
        {L"Vendor\\engine.lnk", false},
        {L"Vendor", true},
    };
    ASSERT_EQ(plan.size(), expected.size());
    for (std::size_t index = 0; index < plan.size(); ++index) {
        EXPECT_EQ(plan[index].Path, expected[index].first) << index;
        EXPECT_EQ(plan[index].Keep, expected[index].second)
            << std::string(plan[index].Path.begin(), plan[index].Path.end());
    }
}

TEST(FolderRules, AVendorThatIsALinkOrAFileIsNotTheUsersEngine) {
    for (const TEntry& vendor : {FolderLink(L"vendor"), File(L"vendor")}) {
        TTree tree({{L"", {vendor}}});
        const std::vector<TStep> plan = PlanTake(tree.Lister(), {});
        ASSERT_EQ(plan.size(), 1u);
        EXPECT_FALSE(plan[0].Keep);
    }
}

TEST(FolderRules, APortableCopyIsAProgramAtTheTopThatTheInstallWouldRemove) {
    TTree portable({{L"", {File(L"Veilgate.exe"), File(L"Qt6Core.dll")}}});
    EXPECT_TRUE(HoldsPortableCopy(PlanTake(portable.Lister(), {})));
    TTree engineOnly({{L"", {Folder(L"vendor")}}, {L"vendor", {File(L"veilgate.exe")}}});
    EXPECT_FALSE(HoldsPortableCopy(PlanTake(engineOnly.Lister(), {})));
}

} // namespace
