#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The netsh parameters that store an adapter's IPv4 MTU persistently, for example
// `interface ipv4 set subinterface "12" mtu=200 store=persistent`. No range check.
std::u16string NetshMTUParameters(std::u16string_view interfaceIndex, int32_t MTU);
