#include "proxy_environment.h"

namespace test {

// WinHTTP takes no proxy from the environment: the system's settings come from the registry.
void ClearProxyEnvironment() {}

} // namespace test
