#pragma once

#include <string>

// The real hand-offs of an accepted update and of a notice's links.

// How an address went to the shell.
enum class TShellRoute {
    DesktopShell, // the desktop's own shell opened it, with the user's rights
    ThisProcess,  // this process handed it over itself
};

// Hands an address to the desktop's default handler; the outcome is not examined. The program
// runs as administrator on Windows, so there the desktop's own shell, which runs as the user,
// opens it: a browser started from here would carry those rights to whatever it downloads.
// Only without a desktop shell does this process open it itself. On Linux, where the program
// runs as root, it starts the desktop's opener as the user who asked for root.
TShellRoute OpenWithShell(const std::u16string& address);

// Ends the process at once with `exitCode`: no window is shown and no handler runs.
[[noreturn]] void EndProcessAtOnce(int exitCode);
