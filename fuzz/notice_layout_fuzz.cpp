// The notice layout on fuzzed markup, in the notice box, with the layout tests' fake font.
#include "fake_font.h"
#include "fuzz_check.h"
#include "norr/codepage.h"
#include "notice/layout.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The notice box of the start page.
constexpr int BoxWidth = 484;
constexpr int BoxHeight = 105;

// Closed at the far edges, so that an empty run at the box's corner counts.
bool TouchesTheBox(const notice::Rect& rect) {
    return rect.x < BoxWidth && rect.x + rect.width >= 0 && rect.y < BoxHeight &&
           rect.y + rect.height >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    notice::NoticeInput notice;
    notice.width = BoxWidth;
    notice.height = BoxHeight;
    notice.own = notice::Pen{notice::FontSpec{u"Tahoma", input.ConsumeIntegralInRange(1, 72)},
                             notice::Rgb{0, 0, 0}};
    const std::string markup = input.ConsumeRemainingBytesAsString();
    const std::u16string text = norr::DecodeCodePage(markup, norr::CodePageUTF8);
    notice.text = text;

    FakeFontMetrics metrics;
    const FakeSystemColours colours;
    const notice::NoticeLayout layout = notice::LayOutNotice(notice, metrics, colours);
    for (const notice::TextRun& run : layout.runs) {
        Require(TouchesTheBox(run.rect));
        Require(run.link < static_cast<int>(layout.links.size()));
    }
    for (const notice::Link& link : layout.links)
        for (const notice::Rect& area : link.areas)
            Require(TouchesTheBox(area));
    return 0;
}
