#include "raw_tls_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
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
    // SSL_set_fd leaves the socket's ownership here, so SSL_free does not close it.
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

std::string TRawTlsClient::Pipeline(const std::string& requests, size_t answerBytes) {
    SSL_set_mode(FSsl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    ::fcntl(FSocket, F_SETFL, O_NONBLOCK);
    std::string received;
    size_t sent = 0;
    char buffer[16 * 1024];
    for (int idle = 0; received.size() < answerBytes && idle < 10;) {
        bool moved = false;
        if (sent < requests.size()) {
            const int wrote =
                SSL_write(FSsl, requests.data() + sent,
                          static_cast<int>(std::min<size_t>(requests.size() - sent, 1 << 20)));
            if (wrote > 0) {
                sent += static_cast<size_t>(wrote);
                moved = true;
            }
        }
        int read = 0;
        for (; (read = SSL_read(FSsl, buffer, sizeof buffer)) > 0; moved = true)
            received.append(buffer, read);
        const int error = SSL_get_error(FSsl, read);
        if (error == SSL_ERROR_ZERO_RETURN)
            SSL_shutdown(FSsl);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            break;
        if (moved) {
            idle = 0;
            continue;
        }
        pollfd ready{FSocket, static_cast<short>(POLLIN | (sent < requests.size() ? POLLOUT : 0)),
                     0};
        idle += ::poll(&ready, 1, 1000) == 0;
    }
    ::fcntl(FSocket, F_SETFL, 0);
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
    // Readable means data or an end: a received byte shows the connection is still open, while 0
    // or an error such as a reset counts as closed.
    return ::recv(socket, &byte, 1, MSG_DONTWAIT) <= 0;
}
