// The one file that knows the I/O library: Boost.Asio's event loops and Boost.Beast's
// HTTP/1.1 parser and writer over OpenSSL.
#include "https_listener.h"

#include "request_answer.h"
#include "request_log.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using TClock = std::chrono::steady_clock;

namespace {

// A client gets this long for its handshake, for a request from its first byte on, and to
// take an answer; a kept connection may wait this long for its next request.
constexpr auto HandshakeLimit = std::chrono::seconds(5);
constexpr auto RequestLimit = std::chrono::seconds(10);
constexpr auto WriteLimit = std::chrono::seconds(10);
constexpr auto IdleLimit = std::chrono::seconds(30);
// A header or body beyond these limits surfaces as a parse error, so the request gets the 400 of
// RefuseMalformed.
constexpr size_t HeaderLimit = 8 * 1024;
constexpr size_t BodyLimit = 8 * 1024;
constexpr size_t ReadSize = 4 * 1024;

std::string_view Std(beast::string_view text) {
    return {text.data(), text.size()};
}

std::string PeerText(const tcp::endpoint& peer) {
    const auto address = peer.address();
    // Brackets keep an IPv6 address apart from its port, as in [::1]:443.
    const auto text = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return text + ":" + std::to_string(peer.port());
}

// What every connection of the listener shares.
struct TShared {
    asio::ssl::context& tls;
    const TAnswerHolder& answers;
    TOpenConnections& connections;
};

// One client connection. Each pending wait, handshake, read or write holds a shared_ptr to the
// session, so a handler that starts nothing further lets the session go, which closes the socket.
// The path is Start, Handshake, then a cycle of NextRequest, Parse, Read, Answer, Write and
// OnWritten for as long as the connection is kept.
class TSession : public std::enable_shared_from_this<TSession> {
public:
    TSession(tcp::socket socket, TShared& shared)
        : FSocket(std::move(socket)), FTimer(FSocket.get_executor()), FShared(shared) {}
    ~TSession() {
        if (FHandle)
            FShared.connections.Remove(*FHandle);
    }

    void Start() {
        beast::error_code error;
        const auto peer = FSocket.remote_endpoint(error);
        if (error)
            return;
        FPeer = PeerText(peer);
        // The answer's header and body go out in one write anyway; no waiting for the
        // client's delayed acknowledgement.
        FSocket.set_option(tcp::no_delay(true), error);
        // The weak pointer lets the session die while registered; a shared one would keep it from
        // the destructor that removes the registration. Posting makes Close run on the session's
        // own loop, whichever thread calls the callback.
        FHandle = FShared.connections.Add(
            [session = weak_from_this(), executor = FSocket.get_executor()] {
                asio::post(executor, [session] {
                    if (const auto alive = session.lock())
                        alive->Close();
                });
            });
        // The TLS state (some tens of kilobytes) is made only once the client sends its
        // first bytes: a connection that sends nothing costs a socket and a timer.
        const auto deadline = TClock::now() + HandshakeLimit;
        // Handshake receives the same deadline, so the silence before the first byte counts too: a
        // client that waits 3 seconds has 2 left for the handshake.
        FTimer.expires_at(deadline);
        FTimer.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error)
                self->FSocket.close();
        });
        // Waiting for readability consumes nothing, so the client's first bytes are still there
        // for the handshake.
        FSocket.async_wait(tcp::socket::wait_read,
                           [self = shared_from_this(), deadline](beast::error_code error) {
                               self->FTimer.cancel();
                               if (!error)
                                   self->Handshake(deadline);
                           });
    }

private:
    void Handshake(TClock::time_point deadline) {
        // The connection moves into the stream here; from now on the stream's own expiry replaces
        // FTimer.
        FStream.emplace(beast::tcp_stream(std::move(FSocket)), FShared.tls);
        beast::get_lowest_layer(*FStream).expires_at(deadline);
        FStream->async_handshake(asio::ssl::stream_base::server,
                                 [self = shared_from_this()](beast::error_code error) {
                                     if (!error)
                                         self->NextRequest();
                                 });
    }

    // Closes through whichever object holds the socket. Pending operations then end with an error,
    // and their handlers start nothing new.
    void Close() {
        if (FStream) {
            beast::get_lowest_layer(*FStream).close();
        } else {
            FTimer.cancel();
            FSocket.close();
        }
    }

    void NextRequest() {
        // A parser reads one message only, so each request gets a new one. FBuffer stays, as it
        // may already hold the next request.
        FParser.emplace();
        FParser->header_limit(HeaderLimit);
        FParser->body_limit(BodyLimit);
        FParser->eager(true);
        FRequestStarted = FBuffer.size() > 0; // pipelined
        // Bytes already buffered start the 10 seconds of a request at once; otherwise the client
        // has 30 seconds until OnRead sees its first byte.
        FDeadline = TClock::now() + (FRequestStarted ? RequestLimit : IdleLimit);
        Parse();
    }

    void Read() {
        // The deadline is a fixed point in time, so a client that sends byte by byte gains nothing
        // with each read.
        beast::get_lowest_layer(*FStream).expires_at(FDeadline);
        FStream->async_read_some(FBuffer.prepare(ReadSize),
                                 [self = shared_from_this()](beast::error_code error, size_t read) {
                                     self->OnRead(error, read);
                                 });
    }

    void OnRead(beast::error_code error, size_t read) {
        if (error)
            return; // the client left, or its time is up: the connection closes
        FBuffer.commit(read);
        if (!FRequestStarted) {
            FRequestStarted = true;
            FDeadline = TClock::now() + RequestLimit;
        }
        Parse();
    }

    void Parse() {
        while (!FParser->is_done() && FBuffer.size() > 0) {
            beast::error_code error;
            // The parser may use only part of the bytes. An unfinished header line stays in
            // FBuffer and is offered again, joined to the next read, after need_more.
            const size_t used = FParser->put(FBuffer.data(), error);
            FBuffer.consume(used);
            if (error == http::error::need_more)
                break;
            if (error) {
                RefuseMalformed();
                return;
            }
        }
        if (FParser->is_done())
            Answer();
        else
            Read();
    }

    void Answer() {
        const auto& request = FParser->get();
        std::optional<std::string_view> userVersion;
        if (const auto header = request.find("User-Version"); header != request.end())
            userVersion = Std(header->value());
        // Held in a member because Answer returns while the write is still under way, and the span
        // body copies nothing.
        FAnswers = FShared.answers.Get();
        const auto answer = AnswerRequest(
            {FPeer, Std(request.method_string()), Std(request.target()), userVersion}, *FAnswers);
        // A kept connection reuses this member; fields of the previous answer, such as Vary, must
        // not carry over.
        FResponse = {};
        FResponse.version(request.version());
        FResponse.result(answer.status);
        if (answer.status == 200) {
            FResponse.set(http::field::content_type, AnswerContentType);
            // The answer depends on this header; caches in between must keep one per value.
            FResponse.set(http::field::vary, "User-Version");
        }
        FResponse.body() = beast::span<const char>(answer.body.data(), answer.body.size());
        // Needs the version set above: HTTP/1.0 must state that the connection is kept, HTTP/1.1
        // that it closes.
        FResponse.keep_alive(request.keep_alive());
        Write();
    }

    // A request the parser cannot read: 400, and the connection ends after it.
    void RefuseMalformed() {
        LogRequest({FPeer, "-", "-", 400, 0});
        FResponse = {};
        FResponse.result(http::status::bad_request);
        // After a parse error it is unknown where the next request would begin.
        FResponse.keep_alive(false);
        Write();
    }

    void Write() {
        // Derives Content-Length from the body, so it must follow the body's assignment.
        FResponse.prepare_payload();
        beast::get_lowest_layer(*FStream).expires_after(WriteLimit);
        http::async_write(*FStream, FResponse,
                          [self = shared_from_this()](beast::error_code error, size_t) {
                              self->OnWritten(error);
                          });
    }

    void OnWritten(beast::error_code error) {
        // Released on failure too, so that a connection waiting idle does not keep replaced
        // answers in memory.
        FAnswers.reset();
        if (error)
            return;
        FShared.connections.Finished(*FHandle);
        if (FResponse.keep_alive()) {
            NextRequest();
            return;
        }
        // The TLS shutdown waits for the client's closing message; the limit ends that wait after
        // 5 seconds if none comes.
        beast::get_lowest_layer(*FStream).expires_after(HandshakeLimit);
        FStream->async_shutdown([self = shared_from_this()](beast::error_code) {});
    }

    tcp::socket FSocket; // until the handshake begins
    asio::steady_timer FTimer;
    std::optional<beast::ssl_stream<beast::tcp_stream>> FStream;
    TShared& FShared;
    std::string FPeer;
    std::optional<TOpenConnections::THandle> FHandle;
    beast::flat_buffer FBuffer;
    std::optional<http::request_parser<http::string_body>> FParser;
    bool FRequestStarted = false;
    TClock::time_point FDeadline;
    std::shared_ptr<const TServedAnswers> FAnswers; // what FResponse's body points into
    http::response<http::span_body<const char>> FResponse;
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
    // The context takes over the released handle. The parameter hides the member of the same name,
    // hence this->tls for the reference that sessions keep.
    TImpl(const TListenerSettings& settings, TTlsContext tls, const TAnswerHolder& answers)
        : tls(tls.release()),
          connections(settings.maxConnections), shared{this->tls, answers, connections} {
        for (unsigned i = 0; i < std::max(settings.threads, 1u); ++i) {
            loops.push_back(std::make_unique<asio::io_context>(1));
            busy.push_back(asio::make_work_guard(*loops.back())); // until Stop
        }
        acceptor.emplace(*loops[0]);
        const auto endpoint = ListeningEndpoint(*loops[0], settings);
        beast::error_code error;
        acceptor->open(endpoint.protocol(), error);
        // Each step runs only if those before it succeeded, so the first error is the one
        // reported. Address reuse must be set before bind to have an effect.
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
        // Spreads connections in turn: three loops take 0, 1, 2, then 0 again. The socket belongs
        // to the chosen loop, while the accept handler runs on loop 0.
        auto& loop = *loops[next++ % loops.size()];
        acceptor->async_accept(loop, [this](beast::error_code error, tcp::socket socket) {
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
            std::make_shared<TSession>(std::move(socket), shared)->Start();
            Accept();
        });
    }

    asio::ssl::context tls;
    TOpenConnections connections;
    TShared shared;
    // Declared after what the sessions use: they end with their loops.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> busy;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> pause;
    // Needs no lock: after the constructor, Accept runs only in handlers of loop 0.
    size_t next = 0;
};

THttpsListener::THttpsListener(const TListenerSettings& settings, TTlsContext tls,
                               const TAnswerHolder& answers)
    : FImpl(std::make_unique<TImpl>(settings, std::move(tls), answers)) {}

THttpsListener::~THttpsListener() = default;

// Asks the socket, not the settings, so a configured port 0 gives the port the system chose.
int THttpsListener::Port() const {
    return FImpl->acceptor->local_endpoint().port();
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
