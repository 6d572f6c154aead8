#pragma once

namespace norr {

// In a forked child about to exec: no signal blocked and every disposition at its default, as
// a new program expects, whatever the parent had set up. Async-signal-safe.
void RestoreDefaultSignals() noexcept;

} // namespace norr
