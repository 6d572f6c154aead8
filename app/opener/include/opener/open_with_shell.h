#pragma once

#include <string>

// Hands an address to the desktop's default handler as the desktop's user, never with the
// program's rights: a browser started with those would carry them to whatever it downloads. On
// Windows the desktop's own shell, which runs as the user, opens it; on Linux, where the program
// runs as root, the desktop's opener starts as the user who asked for root. False when that
// user's shell cannot be reached: then nothing was started. Whether an address may go to the
// shell at all is shell_addresses.h's rule.
bool OpenWithShell(const std::u16string& address);
