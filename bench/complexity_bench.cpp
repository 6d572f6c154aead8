// Growth of the work an answer can cause, up to 1 MiB: a notice made of tags alone, deeply
// nested FONT tags, and an answer made of JSON escapes. Each must stay linear; the fitted
// complexity is printed after each family. The layout uses the layout tests' fake font, so
// that only the layout's own work is measured.
#include "fake_font.h"
#include "norr/markers.h"
#include "notice/layout.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// `unit` repeated up to `length` code units.
std::u16string Repeated(std::u16string_view unit, int64_t length) {
    std::u16string text;
    text.reserve(static_cast<size_t>(length) + unit.size());
    while (text.size() + unit.size() <= static_cast<size_t>(length))
        text += unit;
    return text;
}

// 64 Ki to 1 Mi code units, doubling, fitted to a linear curve.
void UpToOneMebiUnits(benchmark::internal::Benchmark* benchmark) {
    benchmark->RangeMultiplier(2)
        ->Range(64 << 10, 1 << 20)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

void LayOut(benchmark::State& state, const std::u16string& notice) {
    FakeFontMetrics metrics;
    const FakeSystemColours colours;
    notice::NoticeInput input;
    input.text = notice;
    input.width = 484;
    input.height = 105;
    input.own = notice::Pen{notice::FontSpec{u"Tahoma", 8}, notice::Rgb{0, 0, 0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(notice::LayOutNotice(input, metrics, colours));
    state.SetComplexityN(static_cast<int64_t>(notice.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * notice.size() * 2));
}

// One line of every style tag, opened and closed, with a character of text between.
void NoticeOfTags(benchmark::State& state) {
    LayOut(state, Repeated(u"<ALIGN CENTER><B><I><U><S><SUP>가</SUP><SUB>나</SUB></S></U></I></B>"
                           u"<FONT COLOR=\"clRed\" BGCOLOR=\"#00FF00\" SIZE=9>"
                           u"<A HREF=\"https://example.com/\">다</A></FONT><IND=4>&lt;&amp;&gt;",
                           state.range(0)));
}
BENCHMARK(NoticeOfTags)->Apply(UpToOneMebiUnits);

// As many FONT tags opened as fit in half the length, then as many closed.
void NestedFontTags(benchmark::State& state) {
    const std::u16string open = u"<FONT SIZE=9 COLOR=\"clBlue\">";
    const std::u16string_view close = u"</FONT>";
    const int64_t depth = state.range(0) / static_cast<int64_t>(open.size() + close.size());
    LayOut(state, Repeated(open, depth * static_cast<int64_t>(open.size())) + u"깊이" +
                      Repeated(close, depth * static_cast<int64_t>(close.size())));
}
BENCHMARK(NestedFontTags)->Apply(UpToOneMebiUnits);

// The notice value of an answer made of escapes, found and decoded as the start-up exchange
// does it.
void AnswerOfEscapes(benchmark::State& state) {
    const std::u16string answer = u"{\"content\":\"" +
                                  Repeated(u"\\u00e9\\\"\\\\\\n\\/\\uD55C", state.range(0)) +
                                  u"\",\"mtu\":\"1400\"}";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            norr::UnescapeJSON(norr::ExtractBetween(answer, u"\"content\":\"", u"\"")));
    state.SetComplexityN(static_cast<int64_t>(answer.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size() * 2));
}
BENCHMARK(AnswerOfEscapes)->Apply(UpToOneMebiUnits);

} // namespace

BENCHMARK_MAIN();
