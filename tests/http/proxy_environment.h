#pragma once

namespace test {

// Loopback requests of the tests must never go to a proxy configured in the environment.
void ClearProxyEnvironment();

} // namespace test
