// Start on the engine branch (it must not wait for the engine) and Stop until the engine has
// been reaped, with the fake engine of the tests in a folder of its own.

#include "engine/enginefile.h"
#include "engine/enginelauncher.h"
#include "engine_fixture.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

struct TBench {
    TEngineFolder Folder;
    TUIQueue UI;
    bool Ended = false;
    TDosCommand Runner{UI.Poster(), [](const std::u16string&) {}};
    TEngineLauncher Launcher{Runner, EngineFilePresent, [](int32_t) {}};

    TBench() {
        Folder.PlaceFakeEngine();
        Launcher.SetGoodbyeDPI(Folder.EngineText());
        Launcher.SetGoodByeDPI_Option(u"-5 --set-ttl 4");
        Runner.SetOnRunEnded([this](bool) { Ended = true; });
    }
    void HandleEnd() {
        UI.RunUntil([this] { return Ended; });
        Ended = false;
    }
};

void StartOnTheEngineBranch(benchmark::State& state) {
    TBench bench;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto begin = Clock::now();
        bench.Launcher.Start();
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        samples.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
        bench.Launcher.Stop();
        bench.HandleEnd();
    }
    state.counters["median_us"] = Median(samples);
}
BENCHMARK(StartOnTheEngineBranch)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void StopUntilTheEngineIsReaped(benchmark::State& state) {
    TBench bench;
    std::vector<double> samples;
    for (auto _ : state) {
        bench.Folder.Remove();
        bench.Folder.PlaceFakeEngine();
        bench.Launcher.Start();
        bench.Folder.WaitForReport(); // the engine is up
        const auto begin = Clock::now();
        bench.Launcher.Stop();
        bench.UI.WaitForPending(); // the end is handed over only after the reap
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        samples.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
        bench.HandleEnd();
    }
    state.counters["median_us"] = Median(samples);
}
BENCHMARK(StopUntilTheEngineIsReaped)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
