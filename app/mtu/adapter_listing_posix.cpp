/*
 * Lists the network interfaces that sysfs ties to hardware, naming each from the udev database
 * where a model is recorded there. The first Next() takes one snapshot of the interfaces and sorts
 * it; later calls walk that snapshot and look up the hardware name only for the adapter being
 * handed out. An interface that appears afterwards is therefore not listed.
 */
#include "mtu/adapter_listing.h"
#include "mtu/sysfs_adapter_listing.h"
#include "norr/codepage.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string_view>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A network interface backed by hardware, as sysfs shows it.
struct PhysicalInterface {
    std::string Name;
    std::string IndexText; // empty when unreadable
    std::optional<unsigned long> Index;
};

// A file that cannot be opened or read gives an empty line, not an exception.
std::string FirstLine(const fs::path& file) {
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    return line;
}

std::optional<unsigned long> ParseIndex(std::string_view text) {
    unsigned long index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    // The whole text must be a number: "12" gives 12, while "", "12x" and "-1" give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return index;
}

// Virtual interfaces (loopback, bridges, tunnels, dummies) have no `device` link. Throws when
// the folder cannot be read.
std::vector<PhysicalInterface> ReadPhysicalInterfaces(const fs::path& sysClassNet) {
    std::vector<PhysicalInterface> interfaces;
    for (const fs::directory_entry& entry : fs::directory_iterator(sysClassNet)) {
        // A missing `device` merely answers false; other errors throw and end the listing.
        if (!fs::is_symlink(entry.path() / "device"))
            continue;
        PhysicalInterface physical{entry.path().filename().string(), {}, {}};
        physical.IndexText = FirstLine(entry.path() / "ifindex");
        physical.Index = ParseIndex(physical.IndexText);
        // Keeps text and number in step, so that an unusable index reaches HardwareName and the
        // caller as empty text.
        if (!physical.Index)
            physical.IndexText.clear();
        interfaces.push_back(std::move(physical));
    }
    // Index order, and a stable place at the end for an interface whose index was unreadable.
    std::sort(interfaces.begin(), interfaces.end(), [](const auto& a, const auto& b) {
        // The leading flag is needed because an empty optional sorts before any value. Indexes 10,
        // none and 2 come out as 2, 10, none; equal ones go by name.
        return std::tuple(!a.Index, a.Index, a.Name) < std::tuple(!b.Index, b.Index, b.Name);
    });
    return interfaces;
}

// "Vendor Model" from the udev database's hardware records; empty when it has no model.
std::string HardwareName(const fs::path& udevData, const std::string& indexText) {
    // The index forms the record's file name, as in "n3" for 3.
    if (indexText.empty())
        return {};
    std::ifstream record(udevData / ("n" + indexText));
    constexpr std::string_view VendorKey = "E:ID_VENDOR_FROM_DATABASE=";
    constexpr std::string_view ModelKey = "E:ID_MODEL_FROM_DATABASE=";
    std::string vendor;
    std::string model;
    for (std::string line; std::getline(record, line);) {
        if (line.starts_with(VendorKey))
            vendor = line.substr(VendorKey.size());
        else if (line.starts_with(ModelKey))
            model = line.substr(ModelKey.size());
    }
    // A vendor without a model yields empty text, so Next() falls back to the interface name.
    if (model.empty() || vendor.empty())
        return model;
    return vendor + " " + model;
}

class SysfsAdapterListing final : public AdapterListing {
public:
    SysfsAdapterListing(fs::path sysClassNet, fs::path udevData)
        : FSysClassNet(std::move(sysClassNet)), FUdevData(std::move(udevData)) {}

    std::optional<Adapter> Next() override {
        if (!FRead) {
            FInterfaces = ReadPhysicalInterfaces(FSysClassNet);
            // Set only after a successful read: if that throws, the next call reads again.
            FRead = true;
        }
        if (FNext == FInterfaces.size())
            return std::nullopt;
        const PhysicalInterface& physical = FInterfaces[FNext++];
        std::string name = HardwareName(FUdevData, physical.IndexText);
        if (name.empty())
            name = physical.Name;
        return Adapter{norr::DecodeCodePage(name, norr::CodePageUTF8),
                       norr::DecodeCodePage(physical.IndexText, norr::CodePageUTF8)};
    }

private:
    fs::path FSysClassNet;
    fs::path FUdevData;
    std::vector<PhysicalInterface> FInterfaces;
    size_t FNext = 0;
    bool FRead = false;
};

} // namespace

std::unique_ptr<AdapterListing> OpenSysfsAdapterListing(fs::path sysClassNet, fs::path udevData) {
    return std::make_unique<SysfsAdapterListing>(std::move(sysClassNet), std::move(udevData));
}

std::unique_ptr<AdapterListing> OpenSystemAdapterListing() {
    return OpenSysfsAdapterListing("/sys/class/net", "/run/udev/data");
}
