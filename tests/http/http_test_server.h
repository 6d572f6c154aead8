#pragma once

#include "loopback_server.h"

#include <condition_variable>
#include <string>

namespace test {

// A response served by "/canned", exactly as given.
struct CannedResponse {
    std::string body;
    std::string contentType = "text/html";
    std::string contentEncoding = {}; // none when empty
    std::string setCookie = {};       // none when empty
};

// The one server of the HTTP test program, with a route for each behaviour:
//   /echo                          200 "echo"
//   /status/N?location=L&cookie=C  status N, Location L, one Set-Cookie per C
//   /chain/N                       N redirects (302) before a 200
//   /canned                        the canned response
//   /compressible                  Korean text that the server compresses when offered gzip
//   /stall                         the headers, then nothing until ReleaseStalled
//   /drip?bytes=N&every=MS         the headers, then N bytes "." one every MS milliseconds
class HttpTestServer {
public:
    HttpTestServer();

    void Serve(CannedResponse canned);
    void ReleaseStalled();

    LoopbackServer& Loopback() { return FLoopback; }
    std::u16string Url(std::string_view path) const { return FLoopback.Url(path); }

private:
    void WaitUntilReleased();

    LoopbackServer FLoopback;
    std::mutex FMutex;
    std::condition_variable FReleased;
    bool FStallReleased = false;
    CannedResponse FCanned;
};

inline constexpr std::string_view CompressibleText =
    "압축해서 보내는 본문입니다. 압축해서 보내는 본문입니다.";

// The program's server, started before the first test.
HttpTestServer& Server();

} // namespace test
