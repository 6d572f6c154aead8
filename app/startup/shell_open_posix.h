#pragma once

#include <string>

// How root hands an address to the desktop: as the user who asked for root, never as root for
// them.

// The desktop's opener, in a system folder: never looked up through PATH.
inline constexpr char XdgOpenPath[] = "/usr/bin/xdg-open";

// Starts `opener` with `address` as its one argument, through no shell, and does not wait for
// it. When root was reached through sudo (SUDO_UID) or pkexec (PKEXEC_UID), the opener runs as
// that user, as the password database has the number: its groups, home and login names, its
// runtime folder and session bus, and the display this process was given. Without those
// variables (root logged in, or an ordinary user) it runs as this process, with its
// environment. A number the database does not know opens nothing.
void OpenAsSessionUser(const std::string& opener, const std::string& address);
