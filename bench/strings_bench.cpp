// Speed of the text utilities on inputs of the sizes the program meets, and the growth of
// ExtractBetween with the answer's length.
#include "norr/markers.h"
#include "norr/percent_encoding.h"
#include "norr/utf8_detection.h"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>

namespace {

// A JSON-like answer of about `length` code units with 1,000 members whose values hold
// escaped quotes; the member asked for is the last one.
std::u16string AnswerWithKeys(size_t length) {
    constexpr int Keys = 1000;
    const size_t valueLength = length / Keys;
    std::u16string answer = u"{";
    for (int key = 0; key < Keys; ++key) {
        std::string name = "\"key" + std::to_string(key) + "\":\"";
        answer.append(name.begin(), name.end());
        std::u16string value;
        while (value.size() + 24 < valueLength)
            value += u"text \\\"quoted\\\" \uAC12 ";
        answer += value + u"\",";
    }
    answer.back() = u'}';
    return answer;
}

void ExtractBetweenLastOfThousandKeys(benchmark::State& state) {
    const std::u16string answer = AnswerWithKeys(static_cast<size_t>(state.range(0)));
    if (norr::ExtractBetween(answer, u"\"KEY999\":\"", u"\"").empty())
        state.SkipWithError("the last key was not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(norr::ExtractBetween(answer, u"\"KEY999\":\"", u"\""));
    state.SetComplexityN(static_cast<int64_t>(answer.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(ExtractBetweenLastOfThousandKeys)
    ->RangeMultiplier(4)
    ->Range(256 << 10, 4 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// Every unit pair is an escaped quote: the worst case for masking, and no marker is found.
void ExtractBetweenAllEscapedQuotes(benchmark::State& state) {
    std::u16string text;
    for (int64_t i = 0; i < state.range(0) / 2; ++i)
        text += u"\\\"";
    for (auto _ : state)
        benchmark::DoNotOptimize(norr::ExtractBetween(text, u"\"k\":\"", u"\""));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ExtractBetweenAllEscapedQuotes)
    ->RangeMultiplier(4)
    ->Range(256 << 10, 4 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

void IsUTF8StreamOn16KiB(benchmark::State& state) {
    // The sequence that decides lies at the very end, so all 16 KiB are scanned.
    std::istringstream stream(std::string(16 * 1024 - 2, 'a') + "\xC3\xA9");
    for (auto _ : state)
        benchmark::DoNotOptimize(norr::IsUTF8Stream(stream));
    state.SetBytesProcessed(state.iterations() * 16 * 1024);
}
BENCHMARK(IsUTF8StreamOn16KiB);

void URLEncodeUTF8On64KiB(benchmark::State& state) {
    const std::u16string phrase = u"\uC548\uB155\uD558\uC138\uC694 hello-world_42 "
                                  u"\uD55C\uAE00 & ASCII = \uD14D\uC2A4\uD2B8! ";
    std::u16string text;
    while (text.size() < 64 * 1024)
        text += phrase;
    text.resize(64 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(norr::URLEncodeUTF8(text));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(URLEncodeUTF8On64KiB)->Unit(benchmark::kMicrosecond);

} // namespace
