#pragma once

#include <memory>
#include <openssl/ssl.h>
#include <string>

// A TLS connection to 127.0.0.1 that sends bytes exactly as given, trusting only the test
// CA: for requests an HTTP client would not send, and for clients that send slowly.
class TRawTlsClient {
public:
    // Connects and shakes hands; Connected() says whether it worked.
    explicit TRawTlsClient(int port);
    ~TRawTlsClient();
    TRawTlsClient(const TRawTlsClient&) = delete;
    TRawTlsClient& operator=(const TRawTlsClient&) = delete;

    bool Connected() const { return FSsl != nullptr; }
    bool Send(const std::string& bytes);
    // Bytes straight onto the connection, past TLS: for records that never complete.
    bool SendRaw(const std::string& bytes);
    // Whether the server closes the connection within `milliseconds`, whatever it sends
    // before.
    bool ClosedWithin(int milliseconds) const;
    // What one TLS record brings, at most `size` bytes; 0 or less when none came in 10 s.
    int ReceiveSome(char* buffer, int size);
    // Everything the server sends until it closes the connection or 10 s have passed.
    std::string ReceiveAll();
    // Sends `requests`, as many as they are, while reading what comes back, as a client that
    // pipelines does: what came back, once `answerBytes` have come, the server has ended the
    // connection (its closing alert answered), or nothing has come for 10 s.
    std::string Pipeline(const std::string& requests, size_t answerBytes);
    // The connection's OpenSSL object and socket, for a client that drives them itself.
    SSL* Tls() const { return FSsl; }
    int Socket() const { return FSocket; }

private:
    int FSocket = -1;
    SSL_CTX* FContext = nullptr;
    SSL* FSsl = nullptr;
};

// A plain TCP connection to 127.0.0.1 that sends nothing; -1 when it cannot connect.
int OpenIdleConnection(int port);

// Whether the server has closed `socket` (end of stream within `milliseconds`).
bool ClosedByTheServer(int socket, int milliseconds);
