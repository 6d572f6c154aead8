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
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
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
    const auto text = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return text + ":" + std::to_string(peer.port());
}

// The TLS context new connections take; a renewed certificate replaces it while the
// connections made with the old one keep it.
class TCurrentTls {
public:
    explicit TCurrentTls(TTlsContext tls) : FTls(Wrapped(std::move(tls))) {}
    std::shared_ptr<asio::ssl::context> Get() const {
        std::lock_guard guard(FLock);
        return FTls;
    }
    void Set(TTlsContext tls) {
        auto wrapped = Wrapped(std::move(tls));
        std::lock_guard guard(FLock);
        FTls.swap(wrapped);
    }

private:
    static std::shared_ptr<asio::ssl::context> Wrapped(TTlsContext tls) {
        return std::make_shared<asio::ssl::context>(tls.release());
    }
    mutable std::mutex FLock;
    std::shared_ptr<asio::ssl::context> FTls;
};

// What every connection of the listener shares.
struct TShared {
    const TCurrentTls& tls;
    const TAnswerHolder& answers;
    TOpenConnections& connections;
};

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
        // The TLS state (some tens of kilobytes) is made only once the client sends its
        // first bytes: a connection that sends nothing costs a socket and a timer.
        const auto deadline = TClock::now() + HandshakeLimit;
        FTimer.expires_at(deadline);
        FTimer.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error)
                self->FSocket.close();
        });
        FSocket.async_wait(tcp::socket::wait_read,
                           [self = shared_from_this(), deadline](beast::error_code error) {
                               self->FTimer.cancel();
                               if (error)
                                   return;
                               self->FShared.connections.Busy(*self->FHandle);
                               self->Handshake(deadline);
                           });
    }

private:
    void Handshake(TClock::time_point deadline) {
        FTls = FShared.tls.Get();
        FStream.emplace(beast::tcp_stream(std::move(FSocket)), *FTls);
        beast::get_lowest_layer(*FStream).expires_at(deadline);
        FStream->async_handshake(asio::ssl::stream_base::server,
                                 [self = shared_from_this()](beast::error_code error) {
                                     if (!error)
                                         self->NextRequest(false);
                                 });
    }

    void Close() {
        FTimer.cancel();
        if (FStream)
            beast::get_lowest_layer(*FStream).close();
        else
            FSocket.close();
    }

    // The first request's time runs from the handshake on; a kept connection waits for
    // its client (and may be closed for a new one) until the next request's bytes arrive.
    void NextRequest(bool kept) {
        FParser.emplace();
        FParser->header_limit(HeaderLimit);
        FParser->body_limit(BodyLimit);
        FParser->eager(true);
        FContinued = false;
        FRequestStarted = !kept || FBuffer.size() > 0; // pipelined
        FRequestBytes = FBuffer.size() > 0;
        if (!FRequestStarted)
            FShared.connections.Waiting(*FHandle);
        FDeadline = TClock::now() + (FRequestStarted ? RequestLimit : IdleLimit);
        Parse();
    }

    void Read() {
        beast::get_lowest_layer(*FStream).expires_at(FDeadline);
        if (!FRequestStarted)
            AwaitFirstByte();
        FStream->async_read_some(FBuffer.prepare(ReadSize),
                                 [self = shared_from_this()](beast::error_code error, size_t read) {
                                     self->OnRead(error, read);
                                 });
    }

    // TLS hands over nothing before a whole record has come, however slowly: a kept
    // connection's next request runs on its time limit from its first byte on the wire.
    void AwaitFirstByte() {
        beast::get_lowest_layer(*FStream).socket().async_wait(
            tcp::socket::wait_read, [self = shared_from_this()](beast::error_code error) {
                if (error || self->FRequestStarted)
                    return;
                self->StartRequest();
                self->FTimer.expires_at(self->FDeadline);
                self->FTimer.async_wait([self](beast::error_code waited) {
                    // Closed already: the read's own limit came first and said so.
                    if (!waited && beast::get_lowest_layer(*self->FStream).socket().is_open())
                        self->TimedOut();
                });
            });
    }

    void StartRequest() {
        FRequestStarted = true;
        FRequestBytes = true;
        FShared.connections.Busy(*FHandle);
        FDeadline = TClock::now() + RequestLimit;
    }

    void TimedOut() {
        if (FRequestBytes)
            LogRequest({FPeer, "-", "-", 408, 0}); // as nginx logs a request cut by its limit
        beast::get_lowest_layer(*FStream).close();
    }

    void OnRead(beast::error_code error, size_t read) {
        if (error == beast::error::timeout)
            TimedOut();
        if (error)
            return; // the client left, or its time is up: the connection closes
        FBuffer.commit(read);
        FTimer.cancel(); // a whole record came: the read's own limit takes over
        if (!FRequestStarted)
            StartRequest();
        FRequestBytes = true;
        Parse();
    }

    void Parse() {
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
        static constexpr std::string_view Interim = "HTTP/1.1 100 Continue\r\n\r\n";
        FContinued = true;
        beast::get_lowest_layer(*FStream).expires_after(WriteLimit);
        asio::async_write(*FStream, asio::buffer(Interim.data(), Interim.size()),
                          [self = shared_from_this()](beast::error_code error, size_t) {
                              if (!error)
                                  self->Read();
                          });
    }

    void Answer() {
        FTimer.cancel();
        const auto& request = FParser->get();
        std::optional<std::string_view> userVersion;
        if (const auto header = request.find("User-Version"); header != request.end())
            userVersion = Std(header->value());
        FAnswers = FShared.answers.Get();
        const auto answer = AnswerRequest(
            {FPeer, Std(request.method_string()), Std(request.target()), userVersion}, *FAnswers);
        FResponse = {};
        FResponse.version(request.version());
        FResponse.result(answer.status);
        if (answer.status == 200) {
            FResponse.set(http::field::content_type, AnswerContentType);
            // The answer depends on this header; caches in between must keep one per value.
            FResponse.set(http::field::vary, "User-Version");
        }
        FResponse.body() = beast::span<const char>(answer.body.data(), answer.body.size());
        FResponse.keep_alive(request.keep_alive());
        FResponse.prepare_payload();
        if (request.method() == http::verb::head)
            FResponse.body() = {}; // the headers of GET's answer, Content-Length included
        Write();
    }

    // A request the parser cannot read or that is too large: refused, and the connection
    // ends after it.
    void Refuse(http::status status) {
        FTimer.cancel();
        LogRequest({FPeer, "-", "-", static_cast<int>(status), 0});
        FResponse = {};
        FResponse.result(status);
        FResponse.keep_alive(false);
        FResponse.prepare_payload();
        Write();
    }

    void Write() {
        beast::get_lowest_layer(*FStream).expires_after(WriteLimit);
        http::async_write(*FStream, FResponse,
                          [self = shared_from_this()](beast::error_code error, size_t) {
                              self->OnWritten(error);
                          });
    }

    void OnWritten(beast::error_code error) {
        FAnswers.reset();
        if (error)
            return;
        if (FResponse.keep_alive()) {
            NextRequest(true);
            return;
        }
        beast::get_lowest_layer(*FStream).expires_after(HandshakeLimit);
        FStream->async_shutdown([self = shared_from_this()](beast::error_code) {});
    }

    tcp::socket FSocket; // until the handshake begins
    asio::steady_timer FTimer;
    std::shared_ptr<asio::ssl::context> FTls; // what FStream was made with
    std::optional<beast::ssl_stream<beast::tcp_stream>> FStream;
    TShared& FShared;
    std::string FPeer;
    std::optional<TOpenConnections::THandle> FHandle;
    beast::flat_buffer FBuffer;
    std::optional<http::request_parser<TDroppedBody>> FParser;
    bool FRequestStarted = false;
    bool FRequestBytes = false; // the request has sent some
    bool FContinued = false;    // "100 Continue" sent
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
    TImpl(const TListenerSettings& settings, TTlsContext tls, const TAnswerHolder& answers)
        : tls(std::move(tls)),
          connections(settings.maxConnections), shared{this->tls, answers, connections} {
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

    TCurrentTls tls;
    TOpenConnections connections;
    TShared shared;
    // Declared after what the sessions use: they end with their loops.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> busy;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> pause;
    size_t next = 0;
};

THttpsListener::THttpsListener(const TListenerSettings& settings, TTlsContext tls,
                               const TAnswerHolder& answers)
    : FImpl(std::make_unique<TImpl>(settings, std::move(tls), answers)) {}

THttpsListener::~THttpsListener() = default;

int THttpsListener::Port() const {
    return FImpl->acceptor->local_endpoint().port();
}

void THttpsListener::SetTls(TTlsContext tls) {
    FImpl->tls.Set(std::move(tls));
}

void THttpsListener::Run() {
    std::vector<std::thread> threads;
    for (size_t i = 1; i < FImpl->loops.size(); ++i)
        threads.emplace_back([loop = FImpl->loops[i].get()] { loop->run(); });
    FImpl->loops[0]->run();
    for (auto& thread : threads)
        thread.join();
}

void THttpsListener::Stop() {
    for (const auto& loop : FImpl->loops)
        loop->stop();
}
