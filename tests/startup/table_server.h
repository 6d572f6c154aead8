#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The kinds of configuration server the start-up exchange meets.
enum class TKind {
    Refused,   // nothing listens
    Silent,    // takes connections and never speaks
    Status503, // answers 503, with a body that has every value
    Slow,      // answers 200 after a while
    AtOnce,    // answers 200 at once
    Untrusted, // answers 200 with a certificate of a CA the program does not trust
    // Each answers 302, its Location leading to a server of its own that answers 200:
    RedirectToHttps,     // over https with a trusted certificate
    RedirectToHttp,      // over plain http
    RedirectToUntrusted, // over https with a certificate of a CA the program does not trust
    Empty200,            // answers 200 with an empty body
    Garbage200,          // answers 200 with a page that holds none of the answer's members
};

// How long a slow server holds its answer unless it is let go sooner.
inline constexpr std::chrono::milliseconds SlowAnswer = std::chrono::milliseconds(1500);

// The answer of the server at `index` of an arrangement: a notice, update address, option and
// MTU of its own ("server 1", ".../v1", "-1", "1410"), so that the applied one shows.
std::string AnswerOf(size_t index);

// A 200 page of a network's login portal: it names the members but holds none.
extern const char GarbagePage[];

// A request as the server received it.
struct TTableRequest {
    std::string path;
    std::string userVersion;
};

// A server of the given kind for `index` of an arrangement, on 127.0.0.1, alive with the
// object. On Linux the test runs it itself (`hold` is how long a slow one waits); a Windows
// test under Wine takes it from the Linux host program (table_servers_host), which cannot
// tell what it received.
class TTableServer {
public:
    TTableServer(TKind kind, size_t index, std::chrono::milliseconds hold = SlowAnswer);
    ~TTableServer();
    TTableServer(const TTableServer&) = delete;
    TTableServer& operator=(const TTableServer&) = delete;

    // "https://127.0.0.1:port".
    std::u16string BaseURL() const;
    // What it received so far, a redirect's target included; empty where it runs in another
    // process.
    std::vector<TTableRequest> Received() const;
    // A slow server answers now.
    void LetGo();

private:
    struct TServer;
    std::unique_ptr<TServer> FServer;
};
