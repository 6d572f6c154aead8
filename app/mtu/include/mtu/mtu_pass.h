#pragma once

#include "mtu/adapter_listing.h"
#include "mtu/hidden_run.h"
#include "mtu/mtu_command.h"

#include <cstdint>

// Sets every qualifying adapter of the listing, in its order, to MTU: one command run per
// adapter, each awaited before the next adapter is read. Adapters whose name holds one of
// the exclusion words are skipped. Any failure ends the pass silently; what was changed
// stays changed. No range check on MTU.
void RunMTUPass(int32_t MTU, AdapterListing& listing, HiddenRunner& runner,
                const MTUCommandBuilder& commandFor) noexcept;
