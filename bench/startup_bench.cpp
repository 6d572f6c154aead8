// Start-up until the window is shown: the program against a local veilgate-server, beside
// a bare Qt window program, each a fresh process per iteration. The last pair times the
// window alone (launch until it says it is shown) with two server addresses: the first
// silent (it takes connections and never speaks), the second veilgate-server, against
// veilgate-server alone as the first address.
#include "silent_listener.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

pid_t Spawn(std::vector<std::string> arguments, int outputFd = -1) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + arguments[0]);
    return pid;
}

void WaitForSuccess(pid_t pid, const std::string& program) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " failed");
}

void RunToEnd(const std::vector<std::string>& arguments) {
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = Spawn(arguments, quiet);
    close(quiet);
    WaitForSuccess(pid, arguments[0]);
}

// Seconds from the launch until the probe says its window is shown; its exit is not counted.
double SecondsToWindow(const std::vector<std::string>& arguments) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(arguments, output[1]);
    close(output[1]);
    char said[16] = {};
    const ssize_t got = read(output[0], said, sizeof said - 1);
    const auto shown = std::chrono::steady_clock::now();
    close(output[0]);
    WaitForSuccess(pid, arguments[0]);
    if (got <= 0 || std::string(said) != "shown\n")
        throw std::runtime_error("the window was not shown");
    return std::chrono::duration<double>(shown - start).count();
}

std::string ServerURL;

void BM_BareQtWindow(benchmark::State& state) {
    for (auto _ : state)
        RunToEnd({WINDOW_PROBE});
}
BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_VeilgateWindowAgainstLocalServer(benchmark::State& state) {
    for (auto _ : state)
        RunToEnd({WINDOW_PROBE, ServerURL, TLS_DIR "/ca.crt"});
}
BENCHMARK(BM_VeilgateWindowAgainstLocalServer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// The same window when the exchange fails at once (nothing listens on port 1): what the
// window costs without the exchange.
void BM_VeilgateWindowWithRefusedExchange(benchmark::State& state) {
    for (auto _ : state)
        RunToEnd({WINDOW_PROBE, "https://127.0.0.1:1", TLS_DIR "/ca.crt"});
}
BENCHMARK(BM_VeilgateWindowWithRefusedExchange)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

void BM_WindowFirstAddressAnswering(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(SecondsToWindow({WINDOW_PROBE, ServerURL, TLS_DIR "/ca.crt"}));
}
BENCHMARK(BM_WindowFirstAddressAnswering)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_WindowFirstAddressSilentSecondAnswering(benchmark::State& state) {
    const TSilentListener silent;
    const std::u16string url = silent.BaseURL();
    const std::string silentURL(url.begin(), url.end()); // ASCII
    for (auto _ : state)
        state.SetIterationTime(
            SecondsToWindow({WINDOW_PROBE, silentURL + " " + ServerURL, TLS_DIR "/ca.crt"}));
}
BENCHMARK(BM_WindowFirstAddressSilentSecondAnswering)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int output[2];
    if (pipe(output) != 0)
        return 1;
    const pid_t server = Spawn({VEILGATE_SERVER, SAMPLE_CONFIG, "cert=" TLS_DIR "/server.crt",
                                "key=" TLS_DIR "/server.key", "port=0"},
                               output[1]);
    close(output[1]);
    FILE* lines = fdopen(output[0], "r");
    char first[256] = {};
    if (!std::fgets(first, sizeof first, lines))
        return 1;
    const std::string listening(first);
    ServerURL = listening.substr(listening.find("https://"));
    ServerURL.erase(ServerURL.find_last_not_of("\r\n") + 1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}
