#pragma once

#include <string>

// The real hand-offs of an accepted update.

// Hands an address to the desktop's default handler; the outcome is not examined.
void OpenWithShell(const std::u16string& address);

// Ends the process at once with `exitCode`: no window is shown and no handler runs.
[[noreturn]] void EndProcessAtOnce(int exitCode);
