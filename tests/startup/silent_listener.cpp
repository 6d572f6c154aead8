/*
 * Opens a listening loopback socket that is never accepted from, and reports its address as an
 * https URL.
 */
#include "silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

TSilentListener::TSilentListener() : FSocket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // The port stays zero, so the system picks a free one; getsockname then reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(FSocket, SOMAXCONN) != 0 ||
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // The destructor does not run when the constructor throws.
        if (FSocket >= 0)
            close(FSocket);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    FPort = ntohs(address.sin_port);
}

TSilentListener::~TSilentListener() {
    close(FSocket);
}

std::u16string TSilentListener::BaseURL() const {
    const auto text = "https://127.0.0.1:" + std::to_string(FPort);
    return {text.begin(), text.end()};
}
