#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// One run of the system's network tool: the program with its full path, and its parameters.
struct HiddenCommand {
    std::u16string Program;
    std::u16string Parameters;
};

// Builds the command that sets the IPv4 MTU of the adapter with that interface index.
using MTUCommandBuilder =
    std::function<HiddenCommand(std::u16string_view interfaceIndex, int32_t MTU)>;

// This system's command: `ip link set dev NAME mtu N` on Linux, with the name looked up from
// the index now; netsh with NetshMTUParameters on Windows. The tool comes from a fixed system
// folder, never from PATH or the current folder.
HiddenCommand SystemMTUCommand(std::u16string_view interfaceIndex, int32_t MTU);
