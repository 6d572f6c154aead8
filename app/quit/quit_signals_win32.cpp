#include "quit/quit_signals.h"

// Windows sends a window program no quit signals. Its log-off or shut-down query must not
// close the window (another program may cancel the session's end); the window's close guard
// answers it (TFrmVeilgate).
void RouteQuitSignals(std::function<void()>) {}
