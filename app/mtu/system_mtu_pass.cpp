#include "mtu/system_mtu_pass.h"

#include "mtu/mtu_pass.h"

void RunSystemMTUPass(int32_t MTU) noexcept {
    try {
        const std::unique_ptr<AdapterListing> listing = OpenSystemAdapterListing();
        SystemHiddenRunner runner;
        RunMTUPass(MTU, *listing, runner, SystemMTUCommand);
    } catch (...) {
        // Opening the listing failed: nothing changes and nothing is shown.
    }
}
