#pragma once

#include "mtu/adapter_listing.h"

#include <filesystem>

// Linux: the entries of sysClassNet that have a `device` link, in interface-index order,
// named by the hardware model that the udev database under udevData records for them,
// else by the interface name.
std::unique_ptr<AdapterListing> OpenSysfsAdapterListing(std::filesystem::path sysClassNet,
                                                        std::filesystem::path udevData);
