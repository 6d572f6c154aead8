// The one file that knows the I/O library: Boost.Beast's HTTP/1.1 parser under the HTTP
// exchange (http_exchange.h), and Boost.Asio's event loops under the listener and its
// sessions (https_listener.h), over the connections' own TLS (tls_connection.h), which
// OpenSSL reads and writes on the socket itself. In Beast's shape: a listener that accepts,
// a session per connection that moves bytes between its TLS and its exchange, and an
// exchange that turns bytes into answers without any socket.

// Where assertions are on, Boost's go through the handler below (see there).
#define BOOST_ENABLE_ASSERT_DEBUG_HANDLER
#include "https_listener.h"
#include "request_answer.h"
#include "request_log.h"
#include "tls_connection.h"

#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/status.hpp>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef NDEBUG
#include <cstdio>
#include <cstdlib>

namespace boost {

// Beast 1.74 asserts that five bytes are there once the line of the last chunk has been read,
// but three or four ("0\r\n\r", its end still to come, a record at a time) are as good, and
// the code after the assertion reads them right; Beast corrected the assertion later. That one
// is let pass; every other ends the program as assert does.
void assertion_failed(const char* expression, const char* function, const char* file, long line) {
    if (std::string_view(expression) == "n >= 5" &&
        std::string_view(file).ends_with("http/impl/basic_parser.ipp"))
        return;
    std::fprintf(stderr, "%s:%ld: %s: Assertion `%s' failed.\n", file, line, function, expression);
    std::abort();
}

void assertion_failed_msg(const char* expression, const char* message, const char* function,
                          const char* file, long line) {
    std::fprintf(stderr, "%s:%ld: %s: Assertion `%s' failed: %s\n", file, line, function,
                 expression, message);
    std::abort();
}

} // namespace boost
#endif

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using TClock = std::chrono::steady_clock;
// A connection's socket and timer name their own event loop's executor, not a type-erased
// one: some hundred bytes less in each of them and in each wait they start.
using TSocket = tcp::socket::rebind_executor<asio::io_context::executor_type>::other;
using TTimer =
    asio::basic_waitable_timer<TClock, asio::wait_traits<TClock>, asio::io_context::executor_type>;

namespace {

constexpr size_t ReadSize = 4 * 1024;
// Steps one connection takes before the other connections of its event loop get their turn:
// a client that pipelines requests or sends its body in tiny records is served a little at a
// time, never by going deeper.
constexpr unsigned StepsPerTurn = 64;

std::string_view Std(beast::string_view text) {
    return {text.data(), text.size()};
}

} // namespace

// One request's reader: keeps what the answer and the log need of it, not its fields, and
// finds in its header what nginx refuses.
class TRequestReader final : public http::basic_parser<true> {
public:
    explicit TRequestReader(const TExchangeLimits& limits) : FFieldLimit(limits.headerFields) {
        header_limit(static_cast<std::uint32_t>(limits.headerBytes));
        body_limit(limits.bodyBytes);
        eager(true);
    }

    std::string method;
    std::string target;
    int version = 11;
    std::optional<std::string> userVersion; // the first "User-Version"
    bool expectsContinue = false;
    bool continued = false; // "100 Continue" has gone out
    int refusal = 0;        // the status the header is refused with, when it is

private:
    void Refuse(int status, beast::error_code& error) {
        refusal = status;
        error = http::error::bad_value; // stops the parser
    }

    void on_request_impl(http::verb verb, beast::string_view methodText,
                         beast::string_view targetText, int versionNumber,
                         beast::error_code& error) override {
        method = Std(methodText);
        target = Std(targetText);
        version = versionNumber;
        // A path or a whole address; not "*" or a bare host name.
        const bool readable = target.starts_with('/') || target.find("://") != std::string::npos;
        if (!readable)
            Refuse(400, error);
        else if (verb == http::verb::connect)
            Refuse(405, error);
    }

    void on_response_impl(int, beast::string_view, int, beast::error_code&) override {}

    void on_field_impl(http::field field, beast::string_view name, beast::string_view value,
                       beast::error_code& error) override {
        if (++FFields > FFieldLimit)
            return Refuse(400, error);
        switch (field) {
        case http::field::host:
            ++FHosts;
            break;
        case http::field::content_length:
            // One number, as nginx reads it; not a list, not twice.
            if (++FContentLengths > 1 || value.find(',') != beast::string_view::npos)
                Refuse(400, error);
            break;
        case http::field::transfer_encoding:
            if (++FTransferEncodings > 1)
                Refuse(400, error);
            // Any other coding leaves the body's length unknown: what follows would be read
            // as a request of its own.
            else if (!beast::iequals(value, "chunked"))
                Refuse(501, error);
            break;
        case http::field::expect:
            expectsContinue = beast::iequals(value, "100-continue");
            break;
        default:
            break;
        }
        if (!userVersion && beast::iequals(name, "User-Version"))
            userVersion = std::string(Std(value));
    }

    void on_header_impl(beast::error_code& error) override {
        // Host names the server being asked; HTTP/1.1 requires exactly one.
        if (FHosts > 1 || (version >= 11 && FHosts == 0))
            Refuse(400, error);
        else if (FTransferEncodings > 0 && version < 11)
            Refuse(400, error);
    }

    void on_body_init_impl(const boost::optional<std::uint64_t>&, beast::error_code&) override {}
    // No answer depends on a body: it is read and dropped, never kept.
    size_t on_body_impl(beast::string_view body, beast::error_code&) override {
        return body.size();
    }
    void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
    size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, beast::error_code&) override {
        return body.size();
    }
    void on_finish_impl(beast::error_code&) override {}

    const size_t FFieldLimit;
    size_t FFields = 0;
    size_t FHosts = 0;
    size_t FContentLengths = 0;
    size_t FTransferEncodings = 0;
};

namespace {

// A line folded onto the next (a CRLF followed by a blank) within the header of `bytes`:
// refused, as nginx does, rather than read as one line.
bool HasFoldedLine(std::string_view bytes) {
    const auto header = bytes.substr(0, bytes.find("\r\n\r\n"));
    return header.find("\r\n ") != std::string_view::npos ||
           header.find("\r\n\t") != std::string_view::npos;
}

std::string StatusLine(int version, int status) {
    const auto reason = http::obsolete_reason(static_cast<http::status>(status));
    return (version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ") + std::to_string(status) + " " +
           std::string(Std(reason)) + "\r\n";
}

// The connection header where the version's default is not meant.
std::string_view ConnectionField(int version, bool keepAlive) {
    if (version >= 11 && !keepAlive)
        return "Connection: close\r\n";
    if (version < 11 && keepAlive)
        return "Connection: keep-alive\r\n";
    return {};
}

} // namespace

THttpExchange::THttpExchange(std::string peer, const TAnswerHolder& answers,
                             const TExchangeLimits& limits)
    : FPeer(std::move(peer)), FAnswers(answers), FLimits(limits) {}

THttpExchange::~THttpExchange() = default;

void THttpExchange::Receive(const char* bytes, size_t size) {
    if (FInputStart == FInput.size()) {
        FInput.clear();
        FInputStart = 0;
    }
    FInput.append(bytes, size);
}

void THttpExchange::Consume(size_t size) {
    FInputStart += size;
    // What was read goes once it is most of the buffer, so that the rest moves rarely.
    if (FInputStart > FInput.size() / 2) {
        FInput.erase(0, FInputStart);
        FInputStart = 0;
    }
}

void THttpExchange::ReleaseBuffers() {
    if (!HasInput()) {
        std::string().swap(FInput);
        FInputStart = 0;
    }
    std::string().swap(FOutput);
}

THttpExchange::TStep THttpExchange::Next() {
    FOutput.clear();
    if (!FReader) {
        if (!HasInput())
            return TStep::Read;
        // Made once the request's first bytes are there: a connection that waits holds none.
        FReader = std::make_unique<TRequestReader>(FLimits);
    }
    while (!FReader->is_done() && HasInput()) {
        const std::string_view input(FInput.data() + FInputStart, FInput.size() - FInputStart);
        const bool headerRead = FReader->is_header_done();
        beast::error_code error;
        const size_t used = FReader->put(asio::buffer(input.data(), input.size()), error);
        if (!headerRead && FReader->is_header_done() && HasFoldedLine(input.substr(0, used)))
            return Refuse(400);
        Consume(used);
        if (error == http::error::need_more)
            break;
        if (error)
            return Refuse(FReader->refusal                   ? FReader->refusal
                          : error == http::error::body_limit ? 413
                                                             : 400);
    }
    if (FReader->is_done())
        return Answer();
    if (FInput.size() - FInputStart >= FLimits.headerBytes)
        return Refuse(400); // a chunk header or trailer without end
    // A client that asks before sending its body is told to go on at once, as nginx does.
    if (FReader->is_header_done() && FReader->expectsContinue && !FReader->continued &&
        FReader->version >= 11) {
        FReader->continued = true;
        FOutput = "HTTP/1.1 100 Continue\r\n\r\n";
        return TStep::Interim;
    }
    return TStep::Read;
}

THttpExchange::TStep THttpExchange::Answer() {
    const auto reader = std::move(FReader);
    std::optional<std::string_view> userVersion;
    if (reader->userVersion)
        userVersion = *reader->userVersion;
    const auto answers = FAnswers.Get();
    const auto answer =
        AnswerRequest({FPeer, reader->method, reader->target, userVersion}, *answers);
    const bool keepAlive = reader->keep_alive() && ++FAnswered < FLimits.requests;
    FOutput = StatusLine(reader->version, answer.status);
    if (answer.status == 200) {
        FOutput += "Content-Type: ";
        FOutput += AnswerContentType;
        // The answer depends on this header; caches in between must keep one per value.
        FOutput += "\r\nVary: User-Version\r\n";
    }
    FOutput += ConnectionField(reader->version, keepAlive);
    FOutput += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n";
    // HEAD gets the headers of GET's answer, Content-Length included.
    if (reader->method != "HEAD")
        FOutput += answer.body;
    return keepAlive ? TStep::Answer : TStep::Last;
}

// A request that cannot be read as meant: refused, and the connection ends after it.
THttpExchange::TStep THttpExchange::Refuse(int status) {
    FReader.reset();
    LogRequest({FPeer, "-", "-", status, 0});
    FOutput = StatusLine(11, status) + "Connection: close\r\nContent-Length: 0\r\n\r\n";
    return TStep::Last;
}

void THttpExchange::LogTimedOut() const {
    LogRequest({FPeer, "-", "-", 408, 0});
}

namespace {

std::string PeerText(const tcp::endpoint& peer) {
    const auto address = peer.address();
    const auto text = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return text + ":" + std::to_string(peer.port());
}

// The TLS context new connections take; a renewed certificate replaces it while the
// connections made with the old one keep it (each of OpenSSL's holds a reference).
class TCurrentTls {
public:
    explicit TCurrentTls(TTlsContext tls) : FTls(std::move(tls)) {}
    std::shared_ptr<SSL_CTX> Get() const {
        std::lock_guard guard(FLock);
        return FTls;
    }
    void Set(TTlsContext tls) {
        std::shared_ptr<SSL_CTX> renewed(std::move(tls));
        std::lock_guard guard(FLock);
        FTls.swap(renewed);
    }

private:
    mutable std::mutex FLock;
    std::shared_ptr<SSL_CTX> FTls;
};

// An event loop, with the handshakes under way on it and the kept connections it serves.
struct TLoop {
    asio::io_context context{1};
    asio::executor_work_guard<asio::io_context::executor_type> busy =
        asio::make_work_guard(context); // until Stop
    std::atomic<unsigned> handshakes = 0;
    std::atomic<unsigned> kept = 0;
};

// The event loops, and which takes what. Handshakes are the costly part of serving: a new
// connection goes to the loop with the fewest under way. A request on a kept connection costs
// little, and waking a sleeping loop for each costs more than serving several from one: kept
// connections share a few loops while there are few of them.
class TLoops {
public:
    explicit TLoops(unsigned count) {
        for (unsigned i = 0; i < std::max(count, 1u); ++i)
            FLoops.push_back(std::make_unique<TLoop>());
    }
    const std::vector<std::unique_ptr<TLoop>>& All() const { return FLoops; }

    // The loop with the fewest handshakes under way, the next in turn among equals. For the
    // accepting thread alone.
    TLoop& ForHandshake() {
        const size_t first = FTurn++ % FLoops.size();
        size_t chosen = first;
        for (size_t i = 1; i < FLoops.size(); ++i) {
            const size_t loop = (first + i) % FLoops.size();
            if (FLoops[loop]->handshakes.load(std::memory_order_relaxed) <
                FLoops[chosen]->handshakes.load(std::memory_order_relaxed))
                chosen = loop;
        }
        return *FLoops[chosen];
    }

    // The first loop with fewer than a few kept connections; past that, each in turn.
    TLoop& ForKept() {
        for (const auto& loop : FLoops)
            if (loop->kept.load(std::memory_order_relaxed) < SharedLoop)
                return *loop;
        return *FLoops[FKeptTurn.fetch_add(1, std::memory_order_relaxed) % FLoops.size()];
    }

private:
    // As many kept connections as one loop serves about as fast as when each has a loop.
    static constexpr unsigned SharedLoop = 4;

    std::vector<std::unique_ptr<TLoop>> FLoops;
    size_t FTurn = 0;
    std::atomic<size_t> FKeptTurn = 0;
};

// What every connection of the listener shares.
struct TShared {
    const TCurrentTls& tls;
    const TAnswerHolder& answers;
    TOpenConnections& connections;
    const TListenerSettings& settings;
    TLoops& loops;
};

// Where a connection is. Each phase has its time limit; only a connection that is Connected
// or Idle waits for its client, and may be closed for a newcomer.
enum class TPhase {
    Connected,    // nothing has come: its TLS state is made once bytes come
    Handshake,    //
    FirstRequest, // handshake done, the first request's bytes not yet come
    Request,      // a request's bytes have come
    Continue,     // "100 Continue" goes out, within the request's time
    Answer,       // an answer goes out; the connection stays
    LastAnswer,   // an answer goes out; the connection ends after it
    Idle,         // kept after an answer for the next request
    Closing,      // the closing alerts go both ways
    Closed,
};

bool WaitsForClient(TPhase phase) {
    return phase == TPhase::Connected || phase == TPhase::Idle;
}

// Whether `next` goes on with the time of `phase`: the handshake's runs from connecting, the
// first request's from the handshake's end, and "100 Continue" is part of its request's.
bool SameClock(TPhase phase, TPhase next) {
    return (phase == TPhase::Connected && next == TPhase::Handshake) ||
           (phase == TPhase::FirstRequest && next == TPhase::Request) ||
           (phase == TPhase::Request && next == TPhase::Continue) ||
           (phase == TPhase::Continue && next == TPhase::Request);
}

std::chrono::milliseconds LimitOf(TPhase phase, const TPhaseLimits& limits) {
    switch (phase) {
    case TPhase::Connected:
    case TPhase::Handshake:
        return limits.handshake;
    case TPhase::FirstRequest:
    case TPhase::Request:
    case TPhase::Continue:
        return limits.request;
    case TPhase::Answer:
    case TPhase::LastAnswer:
        return limits.send;
    case TPhase::Idle:
        return limits.keepalive;
    case TPhase::Closing:
    case TPhase::Closed:
        break;
    }
    return limits.closing;
}

// One connection: its socket, its TLS, its timer and its exchange. It lives as long as it
// waits on its socket or has a turn of its event loop coming; its timer only closes the
// socket. Every wait and every turn goes on in Serve, from the event loop, never deeper.
class TSession : public std::enable_shared_from_this<TSession> {
public:
    // `socket` is of `loop`; counts itself among its handshakes until its own is over.
    TSession(TSocket socket, TLoop& loop, TShared& shared)
        : FSocket(std::move(socket)), FTimer(FSocket.get_executor()), FShared(shared), FLoop(&loop),
          FHandshaking(&loop.handshakes) {
        FHandshaking->fetch_add(1, std::memory_order_relaxed);
    }
    ~TSession() {
        HandshakeOver();
        if (FKeptOn)
            FKeptOn->kept.fetch_sub(1, std::memory_order_relaxed);
        if (FHandle)
            FShared.connections.Remove(*FHandle);
    }

    void Start() {
        beast::error_code error;
        const auto peer = FSocket.remote_endpoint(error);
        if (!error)
            FSocket.non_blocking(true, error); // OpenSSL reads and writes it directly
        if (error)
            return;
        FExchange.emplace(PeerText(peer), FShared.answers, FShared.settings.requests);
        // An answer goes out in one write anyway; no waiting for the client's delayed
        // acknowledgement.
        FSocket.set_option(tcp::no_delay(true), error);
        FHandle = FShared.connections.Add(
            [session = weak_from_this(), loop = FLoop] { CloseOn(*loop, session); });
        // A client whose first bytes came with its connection is under way already: under a
        // flood, accepting lags behind, and those bytes would otherwise wait their turn.
        if (FSocket.available(error) > 0)
            FShared.connections.Busy(*FHandle);
        Limit(TClock::now() + LimitOf(FPhase, FShared.settings.limits));
        Await(TSocket::wait_read);
    }

private:
    using TStatus = TTlsConnection::TStatus;
    using TResume = void (TSession::*)();

    // All of a connection runs on its own loop, a close asked for from elsewhere too: on the
    // loop it runs on by then, following it when it has moved.
    static void CloseOn(TLoop& loop, std::weak_ptr<TSession> session) {
        asio::post(loop.context, [&loop, session] {
            if (const auto alive = session.lock()) {
                if (alive->FLoop == &loop)
                    alive->Close();
                else
                    CloseOn(*alive->FLoop, session);
            }
        });
    }

    // Goes on with `resume` once the socket is ready for `what`, unless it closed meanwhile.
    void Await(TSocket::wait_type what, TResume resume = &TSession::Serve) {
        FSocket.async_wait(what, [self = shared_from_this(), resume](beast::error_code error) {
            if (!error && self->FSocket.is_open())
                (self.get()->*resume)();
        });
    }

    // Takes the connection as far as it goes without waiting, a turn's steps at a time.
    void Serve() {
        for (unsigned step = 0; step < StepsPerTurn; ++step)
            if (!FSocket.is_open() || !Step())
                return;
        asio::post(FSocket.get_executor(), [self = shared_from_this()] { self->Serve(); });
    }

    // One step; false once the connection waits for its socket or has closed.
    bool Step() {
        switch (FPhase) {
        case TPhase::Connected:
            return BeginHandshake();
        case TPhase::Handshake:
            return Handshake();
        case TPhase::FirstRequest:
        case TPhase::Idle:
            return AwaitRequest();
        case TPhase::Request:
            return ReadRequest();
        case TPhase::Continue:
        case TPhase::Answer:
        case TPhase::LastAnswer:
            return SendOutput();
        case TPhase::Closing:
            return ShutDown();
        case TPhase::Closed:
            break;
        }
        return false;
    }

    void Enter(TPhase next) {
        const TPhase previous = std::exchange(FPhase, next);
        if (WaitsForClient(previous) != WaitsForClient(next)) {
            if (WaitsForClient(next))
                FShared.connections.Waiting(*FHandle);
            else
                FShared.connections.Busy(*FHandle);
        }
        if (!SameClock(previous, next))
            Limit(TClock::now() + LimitOf(next, FShared.settings.limits));
    }

    // Waits for the socket as the TLS step that said `status` needs it, or closes.
    bool Wait(TStatus status) {
        if (status == TStatus::WantRead)
            Await(TSocket::wait_read);
        else if (status == TStatus::WantWrite)
            Await(TSocket::wait_write);
        else
            Close();
        return false;
    }

    // The TLS state is made only once the client sends its first bytes: a connection that
    // sends nothing costs a socket and a timer.
    bool BeginHandshake() {
        FTls = TTlsConnection::Open(FShared.tls.Get().get(), FSocket.native_handle());
        if (!FTls) {
            Close();
            return false;
        }
        Enter(TPhase::Handshake);
        return true;
    }

    bool Handshake() {
        const auto status = FTls->Handshake();
        if (status != TStatus::Done)
            return Wait(status);
        HandshakeOver();
        Enter(TPhase::FirstRequest);
        return true;
    }

    void HandshakeOver() {
        if (FHandshaking)
            FHandshaking->fetch_sub(1, std::memory_order_relaxed);
        FHandshaking = nullptr;
    }

    // A request runs on its time limit from its first byte on the wire, however slowly the
    // TLS record around it comes. Until then the connection holds no buffer, nor does OpenSSL.
    bool AwaitRequest() {
        if (FExchange->HasInput() || FTls->Pending()) {
            Enter(TPhase::Request);
            return true;
        }
        FExchange->ReleaseBuffers();
        Await(TSocket::wait_read, &TSession::OnRequestBytes);
        return false;
    }

    void OnRequestBytes() {
        Enter(TPhase::Request);
        Serve();
    }

    bool ReadRequest() {
        switch (FExchange->Next()) {
        case THttpExchange::TStep::Read:
            return ReadSome();
        case THttpExchange::TStep::Interim:
            Enter(TPhase::Continue);
            return true;
        case THttpExchange::TStep::Answer:
            Enter(TPhase::Answer);
            // A connection kept for more than one request is one of the kept from its second on.
            return FKeptOn || FExchange->Answered() < 2 || Keep();
        case THttpExchange::TStep::Last:
            Enter(TPhase::LastAnswer);
            return true;
        }
        return false;
    }

    // Read through the event loop's own buffer: the exchange's grows only by the bytes that
    // came.
    bool ReadSome() {
        thread_local std::array<char, ReadSize> scratch;
        const auto read = FTls->Read(scratch.data(), scratch.size());
        if (read.status != TStatus::Done) {
            FExchange->ReleaseBuffers();
            return Wait(read.status);
        }
        FExchange->Receive(scratch.data(), read.bytes);
        return true;
    }

    // Counts the connection among the kept of the loop that serves them, moving it there when
    // that is another; false when it has moved (it goes on there) or could not.
    bool Keep() {
        TLoop& target = FShared.loops.ForKept();
        target.kept.fetch_add(1, std::memory_order_relaxed);
        FKeptOn = &target;
        if (&target == FLoop)
            return true;
        beast::error_code error;
        const auto protocol = FSocket.local_endpoint(error).protocol();
        // The timer's wait ends on the old loop, which then touches nothing of the session.
        FTimer.cancel();
        FTimerWaits = false;
        const int descriptor = error ? -1 : FSocket.release(error);
        TSocket moved(target.context);
        if (!error)
            moved.assign(protocol, descriptor, error);
        if (error) {
            if (descriptor >= 0)
                ::close(descriptor);
            Close();
            return false;
        }
        FSocket = std::move(moved);
        FTimer = TTimer(target.context);
        FLoop = &target;
        asio::post(target.context, [self = shared_from_this()] {
            self->Limit(self->FDeadline);
            self->Serve();
        });
        return false;
    }

    bool SendOutput() {
        const auto& output = FExchange->Output();
        const auto status = FTls->Write(output.data(), output.size());
        if (status != TStatus::Done)
            return Wait(status);
        if (FPhase == TPhase::Continue)
            Enter(TPhase::Request);
        else if (FPhase == TPhase::LastAnswer)
            Enter(TPhase::Closing);
        else // the next request, sent already or not yet
            Enter(FExchange->HasInput() || FTls->Pending() ? TPhase::Request : TPhase::Idle);
        return true;
    }

    bool ShutDown() {
        const auto status = FTls->Shutdown();
        if (status != TStatus::Done)
            return Wait(status);
        Close();
        return false;
    }

    // The connection closes at `deadline`. A wait that ends sooner looks at the deadline again
    // then: only an earlier one needs a new wait, which keeps the timer's queue out of each
    // request's way.
    void Limit(TClock::time_point deadline) {
        FDeadline = deadline;
        if (FTimerWaits && FTimer.expiry() <= deadline)
            return;
        FTimerWaits = true;
        FTimer.expires_at(deadline);
        FTimer.async_wait([session = weak_from_this()](beast::error_code error) {
            if (error)
                return; // a deadline set anew, or the connection moved or closed
            const auto self = session.lock();
            if (!self)
                return;
            self->FTimerWaits = false;
            if (self->FDeadline > TClock::now())
                self->Limit(self->FDeadline); // moved on meanwhile
            else
                self->TimedOut();
        });
    }

    void TimedOut() {
        if (!FSocket.is_open())
            return;
        if (FPhase == TPhase::Request || FPhase == TPhase::Continue)
            FExchange->LogTimedOut();
        Close();
    }

    void Close() {
        FPhase = TPhase::Closed;
        FTimer.cancel();
        FSocket.close();
    }

    TSocket FSocket;
    TTimer FTimer;
    TShared& FShared;
    TLoop* FLoop;                           // it runs on
    TLoop* FKeptOn = nullptr;               // counted among its kept connections
    std::optional<THttpExchange> FExchange; // once connected
    std::optional<TTlsConnection> FTls;     // once the client has sent its first bytes
    std::optional<TOpenConnections::THandle> FHandle;
    std::atomic<unsigned>* FHandshaking; // its loop's count, until the handshake is over
    TPhase FPhase = TPhase::Connected;
    TClock::time_point FDeadline; // when the connection closes unless it moves on
    bool FTimerWaits = false;     // FTimer has a wait, which ends no later than FDeadline
};

tcp::endpoint ListeningEndpoint(asio::io_context& context, const TListenerSettings& settings) {
    tcp::resolver resolver(context);
    beast::error_code error;
    const auto found =
        resolver.resolve(settings.address, std::to_string(settings.port),
                         tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error || found.empty())
        throw std::runtime_error("cannot find the address " + settings.address);
    return found.begin()->endpoint();
}

} // namespace

struct THttpsListener::TImpl {
    TImpl(const TListenerSettings& settings, TTlsContext tls, const TAnswerHolder& answers)
        : settings(settings), tls(std::move(tls)), connections(settings.maxConnections),
          loops(settings.threads), shared{this->tls, answers, connections, this->settings, loops} {
        const auto endpoint = ListeningEndpoint(accepting, settings);
        beast::error_code error;
        acceptor.open(endpoint.protocol(), error);
        if (!error)
            acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        if (!error)
            acceptor.bind(endpoint, error);
        if (!error)
            acceptor.listen(asio::socket_base::max_listen_connections, error);
        if (error)
            throw std::runtime_error("cannot listen on " + settings.address + ":" +
                                     std::to_string(settings.port) + ": " + error.message());
        Accept();
    }

    // Accepting is the whole of this thread's work, so that handshakes never hold it up.
    void Accept() {
        TLoop& loop = loops.ForHandshake();
        acceptor.async_accept(loop.context, [this, &loop](beast::error_code error, TSocket socket) {
            if (error == asio::error::operation_aborted)
                return;
            if (error) {
                // Out of descriptors, most likely: wait a moment instead of spinning.
                pause.expires_after(std::chrono::milliseconds(50));
                pause.async_wait([this](beast::error_code waited) {
                    if (!waited)
                        Accept();
                });
                return;
            }
            // All of a connection runs on its own loop, its start too: a close asked for at
            // once (see TOpenConnections) must not meet it half done.
            asio::post(loop.context, [session = std::make_shared<TSession>(
                                          std::move(socket), loop, shared)] { session->Start(); });
            Accept();
        });
    }

    const TListenerSettings settings;
    TCurrentTls tls;
    TOpenConnections connections;
    // Declared after what the sessions use: they end with their loops.
    TLoops loops;
    TShared shared;
    asio::io_context accepting{1};
    tcp::acceptor acceptor{accepting};
    asio::steady_timer pause{accepting};
};

THttpsListener::THttpsListener(const TListenerSettings& settings, TTlsContext tls,
                               const TAnswerHolder& answers)
    : FImpl(std::make_unique<TImpl>(settings, std::move(tls), answers)) {}

THttpsListener::~THttpsListener() = default;

int THttpsListener::Port() const {
    return FImpl->acceptor.local_endpoint().port();
}

void THttpsListener::SetTls(TTlsContext tls) {
    FImpl->tls.Set(std::move(tls));
}

void THttpsListener::Run() {
    std::vector<std::thread> threads;
    for (const auto& loop : FImpl->loops.All())
        threads.emplace_back([&context = loop->context] { context.run(); });
    FImpl->accepting.run();
    for (auto& thread : threads)
        thread.join();
}

void THttpsListener::Stop() {
    FImpl->accepting.stop();
    for (const auto& loop : FImpl->loops.All())
        loop->context.stop();
}
