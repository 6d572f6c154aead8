#pragma once

#include <functional>

// Turns the system's requests to end the program (on POSIX: SIGTERM, SIGINT, SIGHUP; Windows
// has none for a window program) into a call on the user-interface thread, so that they close
// the window through its close guard.
// A later call replaces the earlier handler.
void RouteQuitSignals(std::function<void()> onQuit);
