#pragma once

#include <string>

// The real collaborators of the start-up exchange that are not windows of the program.

// The update question: a Yes/No box without icon, "Yes" the default, kept above every
// other window, shown before any window of the program. True for "Yes".
bool AskUpdateQuestion(const std::u16string& caption, const std::u16string& text);

// Hands an address to the desktop's default handler; the outcome is not examined.
void OpenWithShell(const std::u16string& address);

// Ends the process at once with `exitCode`: no window is shown and no handler runs.
[[noreturn]] void EndProcessAtOnce(int exitCode);
