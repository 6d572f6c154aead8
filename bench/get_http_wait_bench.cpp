// The user-interface thread's CPU time while GetHTTP waits 2 s for a slow answer.
#include "norr/http.h"
#include "startup/get_http.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <fstream>
#include <httplib.h>
#include <sstream>
#include <thread>

namespace {

double ThreadCPUSeconds() {
    // The clock counts the calling thread alone, so the server's threads in this same process add
    // nothing to the figure.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

void BM_UIThreadWhileTheAnswerTakesTwoSeconds(benchmark::State& state) {
    httplib::SSLServer server(TLS_DIR "/server.crt", TLS_DIR "/server.key");
    server.Get("/api.init.php", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        response.set_content(R"({"mtu":"1400"})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&server] { server.listen_after_bind(); });
    // The port is bound before the listener thread starts, so its number is already known here.
    const auto url =
        u"https://127.0.0.1:" + QString::number(port).toStdU16String() + u"/api.init.php";

    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpuStart = ThreadCPUSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        if (GetHTTP(url, u"").empty())
            state.SkipWithError("no answer");
        cpu += ThreadCPUSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    // A worked case: three waits of 2 s make wall about 6 s, and 30 ms of CPU over them gives 10
    // ms per iteration and 0.5 percent of a core.
    state.counters["ui_cpu_ms"] = benchmark::Counter(cpu * 1000 / state.iterations());
    state.counters["ui_cpu_percent_of_core"] = benchmark::Counter(100 * cpu / wall);
    // Stopping makes listen_after_bind return; without it the join would block for good.
    server.stop();
    listener.join();
}
BENCHMARK(BM_UIThreadWhileTheAnswerTakesTwoSeconds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // The last argument, 0, keeps a platform already set in the environment. This must come before
    // QApplication, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    std::ifstream ca(TLS_DIR "/ca.crt");
    std::ostringstream pem;
    pem << ca.rdbuf();
    // The CA is installed before the benchmarks run, because their first GET already needs it to
    // accept the server's certificate.
    norr::TrustOnlyCertificates(pem.str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
