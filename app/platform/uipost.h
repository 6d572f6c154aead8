#pragma once

#include <functional>

// Queues a call to run on the user-interface thread the next time it handles events; any
// thread. Dropped when the application object is gone or goes before the call runs.
void PostToUIThread(std::function<void()> call);
