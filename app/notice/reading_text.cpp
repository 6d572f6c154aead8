#include "notice/reading_text.h"

namespace notice {

namespace {

// Text in a colour of "none" is not drawn, so it is not read either.
bool Drawn(const TextRun& run) {
    return run.colour.has_value() && !run.text.empty();
}

} // namespace

std::u16string ReadingText(const NoticeLayout& layout) {
    std::u16string text;
    int line = -1;
    for (const TextRun& run : layout.runs) {
        if (!Drawn(run))
            continue;
        if (line >= 0 && run.line != line)
            text += u'\n';
        line = run.line;
        text += run.text;
    }
    return text;
}

std::u16string LinkText(const NoticeLayout& layout, int link) {
    std::u16string text;
    for (const TextRun& run : layout.runs)
        if (run.link == link && Drawn(run))
            text += run.text;
    return text;
}

} // namespace notice
