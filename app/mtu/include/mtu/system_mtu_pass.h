#pragma once

#include <cstdint>

// One MTU pass over the machine's physical adapters with the real listing and the real
// hidden command runner. Never fails outward.
void RunSystemMTUPass(int32_t MTU) noexcept;
