#pragma once

#include "answer_holder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Requests on one connection, as nginx's keepalive_requests; the exported nginx configuration
// asks nginx for the same.
inline constexpr unsigned KeepaliveRequests = 1000;

// What a connection's requests may hold, nginx's name for each beside it.
struct TExchangeLimits {
    // The request line with the headers; each chunk header with its extensions, and the
    // trailer (large_client_header_buffers).
    size_t headerBytes = 8 * 1024;
    // Header fields of a request: a bound of their own, since each costs more than its bytes.
    size_t headerFields = 100;
    // A body, read and dropped (client_max_body_size).
    uint64_t bodyBytes = 1024 * 1024;
    // Answers on one connection; the last says "Connection: close" (keepalive_requests).
    unsigned requests = KeepaliveRequests;
};

class TRequestReader;

// One connection's HTTP/1.1, without its socket: the client's bytes go in, the bytes of each
// answer (status line, headers and body) come out, one request at a time. Requests it cannot
// read as meant are refused as nginx refuses them (400, 405, 413 or 501), and the connection
// ends after the refusal. Writes each request's log line.
class THttpExchange {
public:
    enum class TStep {
        Read,    // more of the client's bytes are needed
        Interim, // send Output(), then read on: the client waits before its body
        Answer,  // send Output(); the connection stays for the next request
        Last,    // send Output(), then end the connection
    };

    // `answers` and `limits` must outlive the exchange.
    THttpExchange(std::string peer, const TAnswerHolder& answers, const TExchangeLimits& limits);
    ~THttpExchange();
    THttpExchange(const THttpExchange&) = delete;
    THttpExchange& operator=(const THttpExchange&) = delete;

    // Takes bytes the client sent.
    void Receive(const char* bytes, size_t size);
    // Reads on in what was received, to the end of one request at most, and says what to do
    // next. Call again after sending what it asked for.
    TStep Next();
    // The bytes to send, after Next() said so; empty afterwards.
    const std::string& Output() const { return FOutput; }
    // Whether received bytes wait to be read: the next request's, sent before this answer.
    bool HasInput() const { return FInputStart < FInput.size(); }
    // Answers given so far that kept the connection.
    unsigned Answered() const { return FAnswered; }
    // Gives back the memory of its buffers while the connection waits for its client, once
    // what Output() held has gone: of the bytes received, those not yet read stay.
    void ReleaseBuffers();
    // Logs the request being read as cut by its time limit: 408, as nginx logs it.
    void LogTimedOut() const;

private:
    TStep Answer();
    TStep Refuse(int status);
    void Consume(size_t size);

    const std::string FPeer;
    const TAnswerHolder& FAnswers;
    const TExchangeLimits& FLimits;
    std::string FInput;
    size_t FInputStart = 0; // the bytes before it have been read
    std::string FOutput;
    std::unique_ptr<TRequestReader> FReader; // while a request is read
    unsigned FAnswered = 0;
};
