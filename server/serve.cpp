#include "serve.h"

#include "answer_holder.h"
#include "https_listener.h"
#include "log_output.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

namespace {

constexpr int ExitBadConfig = 2;
constexpr int ExitCannotListen = 1;
// Descriptors kept for what is not a client: the listener, the log, a reload's files; and
// each event loop's own (its epoll, its wake-up event and its timer, with one to spare).
constexpr rlim_t SpareDescriptors = 32;
constexpr rlim_t DescriptorsPerLoop = 4;

// What a reload cannot change while the listening socket stays open.
bool ListenerChanged(const TServerConfig& a, const TServerConfig& b) {
    return a.address != b.address || a.port != b.port || a.maxConnections != b.maxConnections;
}

// Renewed certificates are usually written over the old ones: what counts is their bytes.
void ReloadTls(const TServerConfig& config, TTlsFiles& running, THttpsListener& listener) {
    try {
        auto files = ReadTlsFiles(config);
        if (files == running)
            return;
        listener.SetTls(LoadTlsContext(config, files));
        running = std::move(files);
        LogLine("certificate and key reloaded");
    } catch (const std::exception& error) {
        LogLine("certificate and key refused, the running ones stay in force: " +
                std::string(error.what()));
    }
}

void Reload(const std::filesystem::path& file, const std::vector<std::string>& overrides,
            const TServerConfig& running, TAnswerHolder& answers, TTlsFiles& tlsFiles,
            THttpsListener& listener) {
    try {
        const auto config = LoadServerConfig(file, overrides);
        answers.Set(LoadServedAnswers(config));
        LogLine("reloaded " + file.string());
        if (ListenerChanged(config, running))
            LogLine("address, port and max_connections take effect at the next start");
        ReloadTls(config, tlsFiles, listener);
    } catch (const std::exception& error) {
        LogLine("reload refused, the running configuration stays in force: " +
                std::string(error.what()));
    }
}

sigset_t ControlSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT})
        sigaddset(&set, signal);
    return set;
}

// The ceiling of open connections, within the descriptors the process may open (raised
// to the most it is allowed first) less those `loops` event loops and the rest keep.
size_t ConnectionCeiling(size_t configured, unsigned loops) {
    const rlim_t spare = SpareDescriptors + DescriptorsPerLoop * loops;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return configured;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur == RLIM_INFINITY || configured + spare <= limit.rlim_cur)
        return configured;
    const size_t ceiling = std::max<rlim_t>(limit.rlim_cur, spare + SpareDescriptors) - spare;
    LogLine("max_connections lowered to " + std::to_string(ceiling) +
            ": the process may open only " + std::to_string(limit.rlim_cur) + " files");
    return ceiling;
}

// One event loop for each core the process may run on, as taskset or a cgroup leaves it.
unsigned UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return std::max(CPU_COUNT(&cores), 1);
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace

int Serve(const std::filesystem::path& file, const std::vector<std::string>& overrides) {
    // A log reader that has gone is a failed write, not the end of the server.
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked here, before any thread starts, so that only the signal thread takes them.
    const sigset_t signals = ControlSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    TServerConfig config;
    std::unique_ptr<TAnswerHolder> answers;
    TTlsContext tls;
    TTlsFiles tlsFiles;
    try {
        config = LoadServerConfig(file, overrides);
        answers = std::make_unique<TAnswerHolder>(LoadServedAnswers(config));
        tlsFiles = ReadTlsFiles(config);
        tls = LoadTlsContext(config, tlsFiles);
    } catch (const std::exception& error) {
        std::cerr << "veilgate-server: " << error.what() << "\n";
        return ExitBadConfig;
    }

    std::unique_ptr<THttpsListener> listener;
    try {
        const unsigned loops = config.threads ? config.threads : UsableCores();
        TListenerSettings settings;
        settings.address = config.address;
        settings.port = config.port;
        settings.maxConnections = ConnectionCeiling(config.maxConnections, loops);
        settings.threads = loops;
        listener = std::make_unique<THttpsListener>(settings, std::move(tls), *answers);
    } catch (const std::exception& error) {
        std::cerr << "veilgate-server: " << error.what() << "\n";
        return ExitCannotListen;
    }
    LogLine("listening on https://" + config.address + ":" + std::to_string(listener->Port()));

    std::thread signalThread([&] {
        for (;;) {
            int signal = 0;
            sigwait(&signals, &signal);
            if (signal != SIGHUP)
                break;
            Reload(file, overrides, config, *answers, tlsFiles, *listener);
        }
        listener->Stop();
    });
    listener->Run();
    signalThread.join();
    // What the log holds goes out before the end, unless its reader stalls.
    FlushLog(std::chrono::seconds(2));
    return 0;
}
