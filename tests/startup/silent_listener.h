#pragma once

#include <string>

// A TCP port on 127.0.0.1 that takes connections and never says a word: the system completes
// the connections in its queue, nobody ever reads from them. A server that is blocked or hung.
class TSilentListener {
public:
    TSilentListener();
    ~TSilentListener();
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;

    // "https://127.0.0.1:port".
    std::u16string BaseURL() const;

private:
    int FSocket = -1;
    int FPort = 0;
};
