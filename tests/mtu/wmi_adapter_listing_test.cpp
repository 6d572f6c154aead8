#include "mtu/adapter_listing.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The machine's adapters are whatever WMI reports here; the query and the property reads
// must go through, and every index must be decimal text.
TEST(WMIAdapterListingTest, QueryRunsAndYieldsDecimalIndexes) {
    const std::unique_ptr<AdapterListing> listing = OpenSystemAdapterListing();
    std::vector<Adapter> adapters;
    ASSERT_NO_THROW({
        while (std::optional<Adapter> adapter = listing->Next())
            adapters.push_back(*adapter);
    });
    for (const Adapter& adapter : adapters) {
        EXPECT_TRUE(std::all_of(adapter.InterfaceIndex.begin(), adapter.InterfaceIndex.end(),
                                [](char16_t unit) { return unit >= u'0' && unit <= u'9'; }));
    }
    EXPECT_EQ(listing->Next(), std::nullopt) << "the listing stays at its end";
}

} // namespace
