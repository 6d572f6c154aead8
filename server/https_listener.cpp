// The one file that knows the I/O library: Boost.Asio's event loops and Boost.Beast's
// HTTP/1.1 parser and writer, over the connections' own TLS (tls_connection.h), which
// OpenSSL reads and writes on the socket itself.
#include "https_listener.h"

#include "loop_choice.h"
#include "request_answer.h"
#include "request_log.h"
#include "tls_connection.h"

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/span_body.hpp>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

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

// A client gets this long for its handshake, for a request from its first byte on, and to
// take an answer; a kept connection may wait this long for its next request.
constexpr auto HandshakeLimit = std::chrono::seconds(5);
constexpr auto RequestLimit = std::chrono::seconds(10);
constexpr auto WriteLimit = std::chrono::seconds(10);
constexpr auto IdleLimit = std::chrono::seconds(30);
// The request line with the headers, and each chunk header or the trailer, must fit in
// HeaderLimit; a body is read and dropped, up to BodyLimit (nginx's default).
constexpr size_t HeaderLimit = 8 * 1024;
constexpr uint64_t BodyLimit = 1024 * 1024;
constexpr size_t ReadSize = 4 * 1024;

// No answer depends on a request's body: it is read and dropped, never kept.
struct TDroppedBody {
    struct value_type {};
    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type&) {}
        void init(const boost::optional<uint64_t>&, beast::error_code& error) { error = {}; }
        template <class Buffers> size_t put(const Buffers& buffers, beast::error_code& error) {
            error = {};
            return asio::buffer_size(buffers);
        }
        void finish(beast::error_code& error) { error = {}; }
    };
};

std::string_view Std(beast::string_view text) {
    return {text.data(), text.size()};
}

std::string PeerText(const tcp::endpoint& peer) {
    const auto address = peer.address();
    // Brackets keep an IPv6 address apart from its port, as in [::1]:443.
    const auto text = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return text + ":" + std::to_string(peer.port());
}

// The whole message as it goes on the wire, for one TLS write of it.
std::string Serialized(http::response<http::span_body<const char>>& response) {
    http::response_serializer<http::span_body<const char>> serializer(response);
    std::string bytes;
    beast::error_code error;
    while (!error && !serializer.is_done())
        serializer.next(error, [&](beast::error_code&, const auto& buffers) {
            const size_t size = asio::buffer_size(buffers);
            const size_t at = bytes.size();
            bytes.resize(at + size);
            asio::buffer_copy(asio::buffer(bytes.data() + at, size), buffers);
            serializer.consume(size);
        });
    return bytes;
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

// What every connection of the listener shares.
struct TShared {
    const TCurrentTls& tls;
    const TAnswerHolder& answers;
    TOpenConnections& connections;
    TLoopChoice& loops;
};

// One connection: its socket, its TLS, its timer and the request being read. It lives as
// long as it waits on its socket; its timer only closes the socket.
class TSession : public std::enable_shared_from_this<TSession> {
public:
    TSession(TSocket socket, size_t loop, TShared& shared)
        : FSocket(std::move(socket)), FTimer(FSocket.get_executor()), FShared(shared), FLoop(loop) {
        FShared.loops.Opened(FLoop);
    }
    ~TSession() {
        if (FHandle)
            FShared.connections.Remove(*FHandle);
        FShared.loops.Closed(FLoop);
    }

    void Start() {
        beast::error_code error;
        const auto peer = FSocket.remote_endpoint(error);
        if (!error)
            FSocket.non_blocking(true, error); // OpenSSL reads and writes it directly
        if (error)
            return;
        FPeer = PeerText(peer);
        // The answer goes out in one write anyway; no waiting for the client's delayed
        // acknowledgement.
        FSocket.set_option(tcp::no_delay(true), error);
        FHandle = FShared.connections.Add(
            [session = weak_from_this(), executor = FSocket.get_executor()] {
                asio::post(executor, [session] {
                    if (const auto alive = session.lock())
                        alive->Close();
                });
            });
        // A client whose first bytes came with its connection is under way already: under a
        // flood, accepting lags behind, and those bytes would otherwise wait their turn.
        if (FSocket.available(error) > 0)
            FShared.connections.Busy(*FHandle);
        // The TLS state is made only once the client sends its first bytes: a connection
        // that sends nothing costs a socket and a timer.
        Limit(TClock::now() + HandshakeLimit, false);
        Await(TSocket::wait_read, &TSession::BeginHandshake);
    }

private:
    using TStep = void (TSession::*)();
    using TStatus = TTlsConnection::TStatus;

    // Goes on with `next` once the socket is ready for `what`, unless it closed meanwhile.
    void Await(TSocket::wait_type what, TStep next) {
        FSocket.async_wait(what, [self = shared_from_this(), next](beast::error_code error) {
            if (!error && self->FSocket.is_open())
                (self.get()->*next)();
        });
    }

    // Goes on with `next` once the TLS step that said `status` can be taken again.
    void Retry(TStatus status, TStep next) {
        if (status == TStatus::WantRead)
            Await(TSocket::wait_read, next);
        else if (status == TStatus::WantWrite)
            Await(TSocket::wait_write, next);
        else
            Close();
    }

    // The connection closes at `deadline`; a request cut there is logged as nginx does.
    // A wait that ends sooner looks at the limit again then: only an earlier limit needs a
    // new one, which keeps the timer's queue out of each request's way.
    void Limit(TClock::time_point deadline, bool request) {
        FLimit = deadline;
        FRequestLimit = request;
        if (FTimerWaits && FTimer.expiry() <= deadline)
            return;
        FTimerWaits = true;
        FTimer.expires_at(deadline);
        FTimer.async_wait([session = weak_from_this()](beast::error_code error) {
            const auto self = session.lock();
            if (error || !self)
                return; // a limit set anew, or the connection gone
            self->FTimerWaits = false;
            if (self->FLimit > TClock::now())
                self->Limit(self->FLimit, self->FRequestLimit); // moved on meanwhile
            else
                self->TimedOut();
        });
    }

    void TimedOut() {
        if (!FSocket.is_open())
            return;
        if (FRequestLimit && FRequestBytes)
            LogRequest({FPeer, "-", "-", 408, 0}); // as nginx logs a request cut by its limit
        Close();
    }

    void Close() {
        FTimer.cancel();
        FSocket.close();
    }

    void BeginHandshake() {
        FShared.connections.Busy(*FHandle);
        FTls = TTlsConnection::Open(FShared.tls.Get().get(), FSocket.native_handle());
        if (FTls)
            Handshake();
        else
            Close();
    }

    void Handshake() {
        const auto status = FTls->Handshake();
        if (status == TStatus::Done)
            NextRequest(false);
        else
            Retry(status, &TSession::Handshake);
    }

    // The first request's time runs from the handshake on; a kept connection waits for
    // its client (and may be closed for a new one) until the next request's bytes arrive.
    void NextRequest(bool kept) {
        FParser.reset();
        FContinued = false;
        FRequestBytes = FBuffer.size() > 0; // pipelined
        if (!kept || FRequestBytes) {
            BeginRequest();
            Parse();
            return;
        }
        FRequestStarted = false;
        FShared.connections.Waiting(*FHandle);
        FDeadline = TClock::now() + IdleLimit;
        Read();
    }

    void BeginRequest() {
        FRequestStarted = true;
        FDeadline = TClock::now() + RequestLimit;
    }

    // A kept connection's next request runs on its time limit from its first byte on the
    // wire, however slowly the TLS record around it comes. Until then the connection
    // holds no read buffer, nor does OpenSSL.
    void Read() {
        if (!FRequestStarted && FTls->Pending())
            StartRequest();
        Limit(FDeadline, true);
        if (FRequestStarted) {
            ReadSome();
            return;
        }
        ReleaseBuffer();
        Await(TSocket::wait_read, &TSession::OnFirstBytes);
    }

    void OnFirstBytes() {
        StartRequest();
        Read();
    }

    void StartRequest() {
        FRequestBytes = true;
        FShared.connections.Busy(*FHandle);
        BeginRequest();
    }

    // Read through the event loop's own buffer: the connection's grows only by the bytes
    // that came, and is given back while it waits.
    void ReadSome() {
        thread_local std::array<char, ReadSize> scratch;
        const auto read = FTls->Read(scratch.data(), scratch.size());
        if (read.status != TStatus::Done) {
            ReleaseBuffer();
            Retry(read.status, &TSession::ReadSome);
            return;
        }
        FBuffer.commit(asio::buffer_copy(FBuffer.prepare(read.bytes),
                                         asio::buffer(scratch.data(), read.bytes)));
        FRequestBytes = true;
        Parse();
    }

    // An empty read buffer is given back, so that a waiting connection holds none.
    void ReleaseBuffer() {
        if (FBuffer.size() == 0)
            FBuffer.shrink_to_fit();
    }

    // The parser is made once the request's first bytes are there: a connection that
    // waits for them holds none.
    void Parse() {
        if (!FParser && FBuffer.size() > 0) {
            FParser = std::make_unique<http::request_parser<TDroppedBody>>();
            FParser->header_limit(HeaderLimit);
            FParser->body_limit(BodyLimit);
            FParser->eager(true);
        }
        if (!FParser) {
            Read();
            return;
        }
        while (!FParser->is_done() && FBuffer.size() > 0) {
            beast::error_code error;
            const size_t used = FParser->put(FBuffer.data(), error);
            FBuffer.consume(used);
            if (error == http::error::need_more)
                break;
            if (error) {
                Refuse(error == http::error::body_limit ? http::status::payload_too_large
                                                        : http::status::bad_request);
                return;
            }
        }
        if (FParser->is_done())
            Answer();
        else if (FBuffer.size() >= HeaderLimit)
            Refuse(http::status::bad_request); // a chunk header or trailer without end
        else if (AwaitsContinue())
            Continue();
        else
            Read();
    }

    // A client that asks before sending its body is told to go on at once, as nginx does.
    bool AwaitsContinue() {
        if (FContinued || !FParser->is_header_done())
            return false;
        const auto& request = FParser->get();
        return request.version() == 11 &&
               beast::iequals(request[http::field::expect], "100-continue");
    }

    void Continue() {
        FContinued = true;
        Send("HTTP/1.1 100 Continue\r\n\r\n", &TSession::Read);
    }

    void Answer() {
        const auto& request = FParser->get();
        std::optional<std::string_view> userVersion;
        if (const auto header = request.find("User-Version"); header != request.end())
            userVersion = Std(header->value());
        const auto answers = FShared.answers.Get();
        const auto answer = AnswerRequest(
            {FPeer, Std(request.method_string()), Std(request.target()), userVersion}, *answers);
        http::response<http::span_body<const char>> response;
        response.version(request.version());
        response.result(answer.status);
        if (answer.status == 200) {
            response.set(http::field::content_type, AnswerContentType);
            // The answer depends on this header; caches in between must keep one per value.
            response.set(http::field::vary, "User-Version");
        }
        response.body() = beast::span<const char>(answer.body.data(), answer.body.size());
        response.keep_alive(request.keep_alive());
        response.prepare_payload();
        if (request.method() == http::verb::head)
            response.body() = {}; // the headers of GET's answer, Content-Length included
        FKeepAlive = response.keep_alive();
        Send(Serialized(response), &TSession::OnAnswered);
    }

    // A request the parser cannot read or that is too large: refused, and the connection
    // ends after it.
    void Refuse(http::status status) {
        LogRequest({FPeer, "-", "-", static_cast<int>(status), 0});
        http::response<http::span_body<const char>> response;
        response.result(status);
        response.keep_alive(false);
        response.prepare_payload();
        FKeepAlive = false;
        Send(Serialized(response), &TSession::OnAnswered);
    }

    // Writes `bytes`, then goes on with `next`.
    void Send(std::string bytes, TStep next) {
        FOut = std::move(bytes);
        FAfterSent = next;
        Limit(TClock::now() + WriteLimit, false);
        WriteSome();
    }

    void WriteSome() {
        const auto status = FTls->Write(FOut.data(), FOut.size());
        if (status != TStatus::Done) {
            Retry(status, &TSession::WriteSome);
            return;
        }
        std::string().swap(FOut);
        (this->*FAfterSent)();
    }

    void OnAnswered() {
        if (FKeepAlive) {
            NextRequest(true);
            return;
        }
        Limit(TClock::now() + HandshakeLimit, false);
        ShutDown();
    }

    void ShutDown() {
        const auto status = FTls->Shutdown();
        if (status == TStatus::Done)
            Close();
        else
            Retry(status, &TSession::ShutDown);
    }

    TSocket FSocket;
    TTimer FTimer;
    TShared& FShared;
    const size_t FLoop;                 // the event loop's, in TLoopChoice
    std::optional<TTlsConnection> FTls; // once the client has sent its first bytes
    std::string FPeer;
    std::optional<TOpenConnections::THandle> FHandle;
    beast::flat_buffer FBuffer;
    std::unique_ptr<http::request_parser<TDroppedBody>> FParser; // while a request is read
    bool FRequestStarted = false;
    bool FRequestBytes = false; // the request has sent some
    bool FContinued = false;    // "100 Continue" sent
    TClock::time_point FLimit;  // when the connection closes unless it moves on
    bool FRequestLimit = false; // FLimit is the request's
    bool FTimerWaits = false;   // FTimer has a wait, which ends no later than FLimit
    bool FKeepAlive = false;    // after the answer being sent
    TClock::time_point FDeadline;
    std::string FOut; // what is being sent
    TStep FAfterSent = nullptr;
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
        : tls(std::move(tls)), connections(settings.maxConnections),
          loopChoice(std::max(settings.threads, 1u)), shared{this->tls, answers, connections,
                                                             loopChoice} {
        for (unsigned i = 0; i < std::max(settings.threads, 1u); ++i) {
            loops.push_back(std::make_unique<asio::io_context>(1));
            busy.push_back(asio::make_work_guard(*loops.back())); // until Stop
        }
        acceptor.emplace(*loops[0]);
        const auto endpoint = ListeningEndpoint(*loops[0], settings);
        beast::error_code error;
        acceptor->open(endpoint.protocol(), error);
        if (!error)
            acceptor->set_option(tcp::acceptor::reuse_address(true), error);
        if (!error)
            acceptor->bind(endpoint, error);
        if (!error)
            acceptor->listen(asio::socket_base::max_listen_connections, error);
        if (error)
            throw std::runtime_error("cannot listen on " + settings.address + ":" +
                                     std::to_string(settings.port) + ": " + error.message());
        Accept();
    }

    void Accept() {
        const size_t loop = loopChoice.Next();
        acceptor->async_accept(*loops[loop], [this, loop](beast::error_code error, TSocket socket) {
            if (error == asio::error::operation_aborted)
                return;
            if (error) {
                // Out of descriptors, most likely: wait a moment instead of spinning.
                pause.emplace(*loops[0], std::chrono::milliseconds(50));
                pause->async_wait([this](beast::error_code waited) {
                    if (!waited)
                        Accept();
                });
                return;
            }
            // All of a connection runs on its own loop, its start too: a close asked for at
            // once (see TOpenConnections) must not meet it half done.
            asio::post(*loops[loop], [session = std::make_shared<TSession>(
                                          std::move(socket), loop, shared)] { session->Start(); });
            Accept();
        });
    }

    TCurrentTls tls;
    TOpenConnections connections;
    TLoopChoice loopChoice;
    TShared shared;
    // Declared after what the sessions use: they end with their loops.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> busy;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> pause;
};

THttpsListener::THttpsListener(const TListenerSettings& settings, TTlsContext tls,
                               const TAnswerHolder& answers)
    : FImpl(std::make_unique<TImpl>(settings, std::move(tls), answers)) {}

THttpsListener::~THttpsListener() = default;

// Asks the socket, not the settings, so a configured port 0 gives the port the system chose.
int THttpsListener::Port() const {
    return FImpl->acceptor->local_endpoint().port();
}

void THttpsListener::SetTls(TTlsContext tls) {
    FImpl->tls.Set(std::move(tls));
}

// Blocks until Stop: the calling thread runs loop 0, and each further loop gets a thread of its
// own.
void THttpsListener::Run() {
    std::vector<std::thread> threads;
    for (size_t i = 1; i < FImpl->loops.size(); ++i)
        threads.emplace_back([loop = FImpl->loops[i].get()] { loop->run(); });
    FImpl->loops[0]->run();
    for (auto& thread : threads)
        thread.join();
}

// Makes each run call return without waiting for open connections; handlers still pending are
// destroyed with their loops.
void THttpsListener::Stop() {
    for (const auto& loop : FImpl->loops)
        loop->stop();
}
