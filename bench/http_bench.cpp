// Response decoding of a 1 MiB body beside one plain decode of the same bytes, and the
// round trip of a GET on a kept-alive loopback connection.
#include "norr/codepage.h"
#include "norr/http.h"
#include "norr/http_decode.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <httplib.h>
#include <thread>

namespace {

constexpr size_t BodySize = 1 << 20;

// About 1 MiB of Korean prose in the code page, cut at a character boundary.
std::string KoreanBody(int32_t codePage) {
    const std::u16string sentence =
        u"베일게이트 서버의 공지 본문입니다. 한글과 ASCII가 섞여 있습니다.\n";
    const std::string piece = norr::EncodeCodePage(sentence, codePage);
    std::string body;
    // Only whole encoded sentences are added, so no multi-byte character is split and the body
    // ends less than one piece short of BodySize. The loop relies on a piece that is not empty.
    while (body.size() + piece.size() <= BodySize)
        body += piece;
    return body;
}

const std::string& Utf8Body() {
    // Built on the first call and kept until the program ends, so later calls return the same
    // string without encoding it again.
    static const std::string body = KoreanBody(norr::CodePageUTF8);
    return body;
}

const std::string& EucKrBody() {
    static const std::string body = KoreanBody(norr::CodePageEUCKR);
    return body;
}

void DecodeContentUtf8(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(norr::DecodeResponseText(Utf8Body(), u"utf-8", u"UTF-8"));
    // The rate counts encoded input bytes, not the UTF-16 produced, which keeps it comparable with
    // the plain decode of the same body.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Utf8Body().size()));
}
BENCHMARK(DecodeContentUtf8)->Unit(benchmark::kMicrosecond);

// The baseline for DecodeContentUtf8: both read the same bytes, so the gap between them is what
// DecodeResponseText costs beyond the decoding itself.
void PlainDecodeUtf8(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(norr::DecodeUTF8(Utf8Body()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Utf8Body().size()));
}
BENCHMARK(PlainDecodeUtf8)->Unit(benchmark::kMicrosecond);

void DecodeContentEucKr(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(norr::DecodeResponseText(EucKrBody(), u"euc-kr", u"UTF-8"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * EucKrBody().size()));
}
BENCHMARK(DecodeContentEucKr)->Unit(benchmark::kMicrosecond);

// The same baseline for the EUC-KR body, to be read against DecodeContentEucKr.
void PlainDecodeEucKr(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(norr::DecodeCodePage(EucKrBody(), norr::CodePageEUCKR));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * EucKrBody().size()));
}
BENCHMARK(PlainDecodeEucKr)->Unit(benchmark::kMicrosecond);

void KeepAliveGet(benchmark::State& state) {
    // A proxy named in the environment could draw the loopback request away from the server below,
    // so these variables are cleared before the client exists.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    httplib::Server server;
    // The server closes a connection once it has served this many requests; a high limit keeps
    // reconnects out of the timed round trips.
    server.set_keep_alive_max_count(1000000);
    server.set_tcp_nodelay(true); // else each answer waits for a delayed acknowledgement
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"content\":\"ok\"}", "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&server] { server.listen_after_bind(); });
    // Waiting here keeps the server's start out of the first timed GET, and makes sure that the
    // later stop() meets a running server.
    while (!server.is_running())
        std::this_thread::yield();
    {
        std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
        // The address is plain ASCII, so widening it char by char gives correct UTF-16.
        const std::u16string url(address.begin(), address.end());
        // One client serves every iteration, which is what lets the connection be reused. The
        // inner block destroys it before the server is stopped and its thread joined.
        norr::THTTP http;
        for (auto _ : state) {
            benchmark::DoNotOptimize(http.Get(url));
            if (http.StatusCode() != 200) {
                state.SkipWithError("the GET failed");
                // SkipWithError only marks the run as failed; leaving the loop is up to the code
                // here.
                break;
            }
        }
    }
    server.stop();
    listener.join();
}
BENCHMARK(KeepAliveGet)->Unit(benchmark::kMicrosecond);

} // namespace
