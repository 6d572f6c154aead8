#pragma once

#include <winsock2.h>

// A listening TCP socket on 127.0.0.1, on a port the system picks; Winsock is started for the
// object's life.
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    SOCKET Socket() const { return FSocket; }
    int Port() const { return FPort; }
    // Ends an accept under way, which then fails.
    void Close();

private:
    SOCKET FSocket = INVALID_SOCKET;
    int FPort = 0;
};
