/*
 * Tests the Linux adapter listing on a fake sysfs tree in a temporary folder and on the real tree
 * of this machine. FakeSystem lays out device folders, links and udev records; a listing is then
 * opened on its two folders and ReadAll drains it through Next. The machine test takes its
 * expected indexes from if_nameindex, so that the kernel and the listing are two separate sources
 * that must agree.
 */
#include "mtu/sysfs_adapter_listing.h"
#include "temp_folder.h"

#include <charconv>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <net/if.h>

namespace fs = std::filesystem;

namespace {

// Calls Next until it returns nothing, so the listing is left at its end.
std::vector<Adapter> ReadAll(AdapterListing& listing) {
    std::vector<Adapter> adapters;
    while (std::optional<Adapter> adapter = listing.Next())
        adapters.push_back(*adapter);
    return adapters;
}

MATCHER_P2(IsAdapter, name, index, "") {
    return arg.Name == std::u16string(name) && arg.InterfaceIndex == std::u16string(index);
}

// A small copy of sysfs and the udev database: class/net entries are links to device
// folders, as in the real tree; hardware-backed ones carry a `device` link.
class FakeSystem {
public:
    fs::path ClassNet() const { return FFolder.Path() / "class" / "net"; }
    fs::path UdevData() const { return FFolder.Path() / "udev" / "data"; }

    void AddInterface(const std::string& name, const std::string& ifindex, bool hardware) {
        const fs::path device = FFolder.Path() / "devices" / name;
        fs::create_directories(device / "net" / name);
        const fs::path folder = device / "net" / name;
        // An empty ifindex leaves the file out, which gives an interface without a known index.
        if (!ifindex.empty())
            std::ofstream(folder / "ifindex") << ifindex << '\n';
        // The target is resolved from the link's own folder: from devices/eth0/net/eth0, ../.. is
        // devices/eth0.
        if (hardware)
            fs::create_directory_symlink("../..", folder / "device");
        fs::create_directories(ClassNet());
        fs::create_directory_symlink(folder, ClassNet() / name);
    }

    // The record's file name is n and the index, so index 2 is looked up in udev/data/n2.
    void AddUdevRecord(const std::string& ifindex, const std::string& lines) {
        fs::create_directories(UdevData());
        std::ofstream(UdevData() / ("n" + ifindex)) << lines;
    }

private:
    TempFolder FFolder;
};

TEST(SysfsAdapterListingTest, YieldsHardwareInterfacesInIndexOrderByModelName) {
    FakeSystem system;
    system.AddInterface("lo", "1", false);
    // Index 10 goes in before 2, 3 and 9. Sorted as text it would come first; the expected order
    // is numeric.
    system.AddInterface("wlp2s0", "10", true);
    system.AddInterface("br0", "4", false);
    system.AddInterface("enp3s0", "3", true);
    system.AddInterface("eth0", "2", true);
    system.AddInterface("usb0", "9", true);
    // Without an index the interface is still listed, last and with an empty index.
    system.AddInterface("odd0", "", true);
    // The vendor leads in the expected name although the model comes first in the record.
    system.AddUdevRecord("2", "I:123\nE:ID_MODEL_FROM_DATABASE=Gigabit Ethernet\n"
                              "E:ID_VENDOR_FROM_DATABASE=Acme\nE:ID_NET_NAME_PATH=enp0s3\n");
    system.AddUdevRecord("10", "E:ID_MODEL_FROM_DATABASE=무선 랜 AX201\n");
    // A vendor without a model is not enough for a name, so usb0 keeps its interface name.
    system.AddUdevRecord("9", "E:ID_VENDOR_FROM_DATABASE=Acme\n");
    // Loopback has a complete record but no device link, so it must stay out of the listing.
    system.AddUdevRecord("1", "E:ID_VENDOR_FROM_DATABASE=Loop\nE:ID_MODEL_FROM_DATABASE=Back\n");

    const std::unique_ptr<AdapterListing> listing =
        OpenSysfsAdapterListing(system.ClassNet(), system.UdevData());
    EXPECT_THAT(ReadAll(*listing),
                testing::ElementsAre(IsAdapter(u"Acme Gigabit Ethernet", u"2"),
                                     IsAdapter(u"enp3s0", u"3"), IsAdapter(u"usb0", u"9"),
                                     IsAdapter(u"무선 랜 AX201", u"10"), IsAdapter(u"odd0", u"")));
    EXPECT_EQ(listing->Next(), std::nullopt);
}

TEST(SysfsAdapterListingTest, UnreadableFolderBreaksOffTheListing) {
    TempFolder folder;
    const std::unique_ptr<AdapterListing> listing =
        OpenSysfsAdapterListing(folder.Path() / "missing", folder.Path());
    // Opening a missing folder must succeed; the error comes with the first Next.
    EXPECT_THROW(listing->Next(), fs::filesystem_error);
}

// Reads this machine's real listing (no command runs) and checks it against the kernel's own
// list of interfaces.
TEST(SysfsAdapterListingTest, SystemListingMatchesThisMachine) {
    const fs::path classNet = "/sys/class/net";
    std::vector<unsigned long> expected;
    struct if_nameindex* interfaces = if_nameindex();
    ASSERT_NE(interfaces, nullptr);
    // The array has no count; an entry with index 0 ends it.
    for (const struct if_nameindex* entry = interfaces; entry->if_index != 0; ++entry) {
        if (fs::is_symlink(classNet / entry->if_name / "device"))
            expected.push_back(entry->if_index);
    }
    if_freenameindex(interfaces);
    // The listing is expected in ascending order, whatever order the kernel gave.
    std::sort(expected.begin(), expected.end());

    std::vector<unsigned long> listed;
    const std::unique_ptr<AdapterListing> listing = OpenSystemAdapterListing();
    for (const Adapter& adapter : ReadAll(*listing)) {
        const std::string indexText(adapter.InterfaceIndex.begin(), adapter.InterfaceIndex.end());
        unsigned long index = 0;
        // from_chars refuses an empty text, so a listed adapter without an index fails here.
        ASSERT_EQ(std::from_chars(indexText.data(), indexText.data() + indexText.size(), index).ec,
                  std::errc())
            << indexText;
        char name[IF_NAMESIZE] = {};
        ASSERT_NE(if_indextoname(index, name), nullptr) << index;
        EXPECT_TRUE(fs::is_symlink(classNet / name / "device")) << name;
        std::ifstream ifindex(classNet / name / "ifindex");
        unsigned long sysfsIndex = 0;
        ifindex >> sysfsIndex;
        EXPECT_EQ(sysfsIndex, index) << name;
        EXPECT_FALSE(adapter.Name.empty()) << name;
        listed.push_back(index);
    }
    EXPECT_EQ(listed, expected) << "every hardware interface, in index order";
}

} // namespace
