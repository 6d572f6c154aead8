#pragma once

#include <string>

// How root hands an address to the desktop: as the user who asked for root, never as root for
// them.

// The desktop's opener, in a system folder: never looked up through PATH.
inline constexpr char XdgOpenPath[] = "/usr/bin/xdg-open";

// Starts `opener` with `address` as its one argument, through no shell, and does not wait for
// it. As root the opener runs only as the user who reached root through sudo (SUDO_UID) or
// pkexec (PKEXEC_UID), as the password database has the number: its groups, home and login
// names, its runtime folder and session bus, and the display this process was given; its
// standard streams on /dev/null and its working folder that user's home. A process that is
// not root starts it as itself, with its environment. False when nothing was started: as root
// without such a user (root logged in, su, a number the database does not know, or root
// itself), since the browser would then get root's rights.
bool OpenAsSessionUser(const std::string& opener, const std::string& address);
