// Start-up until the window is shown: the program against a local veilgate-server, beside
// a bare Qt window program, each a fresh process per iteration.
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

void RunToEnd(const std::vector<std::string>& arguments) {
    int status = 0;
    waitpid(Spawn(arguments), &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed");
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
