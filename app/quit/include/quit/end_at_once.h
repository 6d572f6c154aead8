#pragma once

// Ends the process at once with `exitCode`: no window is shown and no handler runs.
[[noreturn]] void EndProcessAtOnce(int exitCode);
