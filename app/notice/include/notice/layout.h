#pragma once

#include "notice/colour.h"
#include "notice/font.h"
#include "notice/text_style.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace notice {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const Rect&) const = default;
};

// Text drawn on its baseline, `ascent` below the top of its rectangle; the rectangle is its
// cell, and also its background.
struct TextRun {
    Rect rect;
    int ascent = 0;
    std::u16string text;
    FontSpec font;
    std::optional<Rgb> colour; // nothing: not drawn
    std::optional<Rgb> background;
    int link = -1; // index into NoticeLayout::links
    int line = 0;  // counted from the top, 0 first; tells the reading order's line breaks
};

// A black line across the whole box.
struct HorizontalRule {
    int y = 0;
    int thickness = 1;
};

struct Link {
    std::u16string target;
    std::vector<Rect> areas; // where its text shows inside the box
};

// What a paint draws; everything lies at least partly inside the box.
struct NoticeLayout {
    int width = 0;
    int height = 0;
    std::vector<TextRun> runs;
    std::vector<HorizontalRule> rules;
    std::vector<Link> links;
};

struct NoticeInput {
    std::u16string_view text;
    int width = 0;
    int height = 0;
    Pen own; // the label's own font and colour
    double superSubScriptRatio = 2.0 / 3.0;
};

NoticeLayout LayOutNotice(const NoticeInput& input, FontMetrics& metrics,
                          const SystemColours& system);

// The link whose text lies under the point, or -1.
int LinkAt(const NoticeLayout& layout, int x, int y);

// Link text shows in clRed while its link is under the pointer.
std::optional<Rgb> RunColour(const TextRun& run, int hoveredLink);

} // namespace notice
