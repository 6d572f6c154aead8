#pragma once

#include <memory>
#include <optional>
#include <string>

// One physical network adapter as the MTU pass sees it. Absent values are empty text.
struct Adapter {
    std::u16string Name;
    std::u16string InterfaceIndex; // decimal text
};

// The machine's physical network adapters, one at a time in a stable order.
class AdapterListing {
public:
    virtual ~AdapterListing() = default;

    // The next adapter, or nothing at the end. Throws when the listing breaks off.
    virtual std::optional<Adapter> Next() = 0;
};

// The listing of this machine; reading starts with the first Next().
std::unique_ptr<AdapterListing> OpenSystemAdapterListing();
