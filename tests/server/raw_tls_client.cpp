#include "raw_tls_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

int Connect(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

} // namespace

TRawTlsClient::TRawTlsClient(int port) {
    // A write after the server has closed the connection fails; it does not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    FSocket = Connect(port);
    if (FSocket < 0)
        return;
    const timeval limit{10, 0};
    setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    FContext = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(FContext, TLS_DIR "/ca.crt", nullptr);
    SSL_CTX_set_verify(FContext, SSL_VERIFY_PEER, nullptr);
    FSsl = SSL_new(FContext);
    SSL_set_fd(FSsl, FSocket);
    if (SSL_connect(FSsl) != 1) {
        SSL_free(FSsl);
        FSsl = nullptr;
    }
}

TRawTlsClient::~TRawTlsClient() {
    if (FSsl)
        SSL_free(FSsl);
    if (FContext)
        SSL_CTX_free(FContext);
    if (FSocket >= 0)
        ::close(FSocket);
}

bool TRawTlsClient::Send(const std::string& bytes) {
    return FSsl && SSL_write(FSsl, bytes.data(), static_cast<int>(bytes.size())) ==
                       static_cast<int>(bytes.size());
}

bool TRawTlsClient::SendRaw(const std::string& bytes) {
    return ::send(FSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

bool TRawTlsClient::ClosedWithin(int milliseconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd polled{FSocket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&polled, 1, static_cast<int>(left.count())) != 1)
            return false;
        char buffer[4096];
        if (::recv(FSocket, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
            return true;
    }
}

int TRawTlsClient::ReceiveSome(char* buffer, int size) {
    return FSsl ? SSL_read(FSsl, buffer, size) : -1;
}

std::string TRawTlsClient::ReceiveAll() {
    std::string received;
    char buffer[4096];
    int read = 0;
    while (FSsl && (read = SSL_read(FSsl, buffer, sizeof buffer)) > 0)
        received.append(buffer, read);
    return received;
}

int OpenIdleConnection(int port) {
    return Connect(port);
}

bool ClosedByTheServer(int socket, int milliseconds) {
    pollfd polled{socket, POLLIN, 0};
    if (::poll(&polled, 1, milliseconds) != 1)
        return false;
    char byte;
    return ::recv(socket, &byte, 1, MSG_DONTWAIT) <= 0;
}
