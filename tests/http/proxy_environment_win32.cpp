#include "loopback_server.h"

namespace test {

// WinHTTP takes no proxy from the environment: the system's settings come from the registry.
void ClearProxyEnvironment() {}

} // namespace test
