#pragma once

#include <string>

// Asks the desktop's own shell (the one behind the desktop window, running as the user) to open
// the address with "open", shown normally. False when there is no such shell or it refused.
bool OpenThroughDesktopShell(const std::u16string& address);
