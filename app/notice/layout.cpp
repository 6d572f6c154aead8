#include "notice/layout.h"

#include "norr/ascii.h"
#include "notice/number.h"
#include "notice/prepare.h"
#include "notice/tag.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace notice {

namespace {

enum class Alignment { Left, Center, Right };

Alignment AlignmentOf(const Tag& tag) {
    if (norr::FindAsciiCaseBlind(tag.text, u"CENTER") != std::u16string_view::npos) {
        return Alignment::Center;
    }
    if (norr::FindAsciiCaseBlind(tag.text, u"RIGHT") != std::u16string_view::npos) {
        return Alignment::Right;
    }
    return Alignment::Left;
}

// A missing or unreadable SIZE gives 1. In a box 105 high, a SIZE of 200 gives 105; zero and
// negative sizes pass through here and are dropped in FinishLine.
int RuleThickness(const Tag& tag, int boxHeight) {
    const std::optional<std::u16string> size = AttributeValue(tag.text, u"SIZE");
    const int thickness = (size ? ParseWholeNumber(*size) : std::nullopt).value_or(1);
    return std::min(thickness, boxHeight);
}

const Tag* OpeningTag(const LineItem& item, TagKind kind) {
    const Tag* tag = std::get_if<Tag>(&item);
    return tag && !tag->closing && tag->kind == kind ? tag : nullptr;
}

// Walks the prepared lines top-down with one style that carries over from line to line.
class Layouter {
public:
    Layouter(const NoticeInput& input, FontMetrics& metrics, const SystemColours& system)
        : FInput(input), FMetrics(metrics), FStyle(input.own, input.superSubScriptRatio, system) {
        FLayout.width = input.width;
        FLayout.height = input.height;
    }

    NoticeLayout Run() {
        for (const std::u16string& line : PrepareNotice(FInput.text)) {
            const std::vector<LineItem> items = SplitLine(line);
            size_t next = 0;
            // The body runs at least once, so a line without items still takes up its height. It
            // runs again when a rule in mid-line leaves items over, which then form a line of
            // their own.
            do {
                if (FTop >= FInput.height) {
                    // FLayout is a member, so it is moved only when asked; a Layouter is therefore
                    // good for one Run.
                    return std::move(FLayout);
                }
                next = LayOutLine(items, next);
            } while (next < items.size());
        }
        return std::move(FLayout);
    }

private:
    struct PendingRun {
        TextRun run;
        Cell cell; // of the faces that draw its text
        bool subscript;
    };

    // Lays out items from `begin` as one line; returns where a rule cut it short, or the end.
    size_t LayOutLine(const std::vector<LineItem>& items, size_t begin) {
        std::vector<PendingRun> runs;
        std::vector<int> ruleThicknesses;
        // Kept in 64 bits because an indent may be close to the 32-bit limit, and adding text
        // widths to it must not overflow.
        int64_t x = FAlignment == Alignment::Left ? 0 : AlignedStart(items, begin);
        int64_t flowEnd = 0; // where left-aligned text of this line goes on
        size_t i = begin;
        for (; i < items.size(); ++i) {
            if (const auto* text = std::get_if<std::u16string>(&items[i])) {
                x += AddRun(*text, x, runs);
                flowEnd = x;
                continue;
            }
            const Tag& tag = std::get<Tag>(items[i]);
            // Closing tags of every kind go to the style, so the alignment changes only at an
            // opening align tag.
            if (tag.closing) {
                FStyle.Apply(tag);
            } else if (tag.kind == TagKind::Align) {
                FAlignment = AlignmentOf(tag);
                // Only the text after the tag counts for the new alignment. Going back to left
                // continues after the last text or indent: if that ended at 120, the next text
                // starts at 120.
                x = FAlignment == Alignment::Left ? flowEnd : AlignedStart(items, i + 1);
            } else if (tag.kind == TagKind::Indent) {
                // An IND value that is not a whole number keeps the position.
                const std::optional<std::u16string> value = AttributeValue(tag.text, u"IND");
                if (const std::optional<int32_t> indent =
                        value ? ParseWholeNumber(*value) : std::nullopt) {
                    x = *indent;
                    flowEnd = x;
                }
            } else if (tag.kind == TagKind::Rule) {
                ruleThicknesses.push_back(RuleThickness(tag, FInput.height));
                // Steps past the rule before leaving the loop, so the next call starts behind it
                // and Run makes progress.
                ++i;
                break;
            } else {
                FStyle.Apply(tag);
            }
        }
        FinishLine(runs, ruleThicknesses);
        return i;
    }

    // Where text from `from` to the end of the line (or the next alignment or rule) starts.
    int64_t AlignedStart(const std::vector<LineItem>& items, size_t from) {
        // Works on a copy, because the same tags are applied to FStyle again when LayOutLine
        // reaches them.
        TextStyle style = FStyle;
        int64_t width = 0;
        for (size_t i = from; i < items.size(); ++i) {
            if (const auto* text = std::get_if<std::u16string>(&items[i])) {
                width += FMetrics.TextWidth(style.Font(), *text);
            } else if (OpeningTag(items[i], TagKind::Align) ||
                       OpeningTag(items[i], TagKind::Rule)) {
                break;
            } else {
                style.Apply(std::get<Tag>(items[i]));
            }
        }
        const int64_t free = FInput.width - width;
        // In a box 484 wide, text 100 wide starts at 192 when centred and at 384 when
        // right-aligned. Text wider than the box starts at 0, so its beginning stays visible.
        return std::max<int64_t>(0, FAlignment == Alignment::Center ? free / 2 : free);
    }

    // Measures the text, keeps it when it reaches into the box; returns its width.
    int AddRun(const std::u16string& text, int64_t x, std::vector<PendingRun>& runs) {
        const FontSpec font = FStyle.Font();
        const int width = FMetrics.TextWidth(font, text);
        if (x < FInput.width && x + width > 0) {
            TextRun run{Rect{static_cast<int>(x), 0, width, 0},
                        0,
                        text,
                        font,
                        FStyle.TextColour(),
                        FStyle.Background(),
                        CurrentLink()};
            runs.push_back({std::move(run), FMetrics.TextCell(font, text),
                            FStyle.CurrentScript() == Script::Sub});
        }
        return width;
    }

    // Adds a link entry at the first kept run of each link and reuses it for later runs, also on
    // later lines. The serial tells links apart, so two neighbours with the same target stay
    // separate. Called for kept runs only, so a link wholly beside the box gets no entry.
    int CurrentLink() {
        if (!FStyle.InLink()) {
            return -1;
        }
        if (FStyle.LinkSerial() != FLinkSerial) {
            FLinkSerial = FStyle.LinkSerial();
            FLayout.links.push_back(Link{FStyle.LinkTarget(), {}});
        }
        return static_cast<int>(FLayout.links.size()) - 1;
    }

    // The line is as high as the font in force at its end; now the runs get their places.
    void FinishLine(std::vector<PendingRun>& runs, const std::vector<int>& ruleThicknesses) {
        // Text of one size shares one cell on its line, that of every face drawing it there,
        // so that italic, bold and plain text keep one baseline whichever faces draw them.
        std::map<int, Cell> cells; // by size in points
        for (const PendingRun& pending : runs) {
            Cell& cell = cells[pending.run.font.points];
            cell = Union(cell, pending.cell);
        }
        const FontSpec& endFont = FStyle.Font();
        Cell& endCell = cells[endFont.points];
        endCell = Union(endCell, FMetrics.FontCell(endFont));
        const int height = endCell.Height();
        for (PendingRun& pending : runs) {
            TextRun& run = pending.run;
            const Cell& cell = cells[run.font.points];
            run.rect.height = cell.Height();
            run.ascent = cell.ascent;
            run.rect.y = FTop + (pending.subscript ? height - run.rect.height : 0);
            run.line = FLine;
            if (run.rect.y >= FInput.height || run.rect.y + run.rect.height <= 0) {
                continue;
            }
            if (run.link >= 0) {
                FLayout.links[run.link].areas.push_back(ClipToBox(run.rect));
            }
            FLayout.runs.push_back(std::move(run));
        }
        for (int thickness : ruleThicknesses) {
            const int y = FTop + height - thickness;
            // The line may start inside the box and end below it; so may its rule.
            if (thickness > 0 && y < FInput.height && y + thickness > 0) {
                FLayout.rules.push_back({y, thickness});
            }
        }
        FTop += height;
        ++FLine;
    }

    // The caller has dropped runs that miss the box, so neither size can come out negative. A run
    // at x -10 and 50 wide becomes x 0 and 40 wide.
    Rect ClipToBox(const Rect& rect) const {
        const int left = std::max(rect.x, 0);
        const int top = std::max(rect.y, 0);
        const int right = std::min(rect.x + rect.width, FInput.width);
        const int bottom = std::min(rect.y + rect.height, FInput.height);
        return Rect{left, top, right - left, bottom - top};
    }

    const NoticeInput& FInput;
    FontMetrics& FMetrics;
    TextStyle FStyle;
    NoticeLayout FLayout;
    Alignment FAlignment = Alignment::Left;
    int FTop = 0;
    int FLine = 0;
    int FLinkSerial = 0;
};

} // namespace

NoticeLayout LayOutNotice(const NoticeInput& input, FontMetrics& metrics,
                          const SystemColours& system) {
    return Layouter(input, metrics, system).Run();
}

// Where areas overlap, the link that comes first in the layout wins.
int LinkAt(const NoticeLayout& layout, int x, int y) {
    for (size_t i = 0; i < layout.links.size(); ++i) {
        for (const Rect& area : layout.links[i].areas) {
            if (area.Contains(x, y)) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

std::optional<Rgb> RunColour(const TextRun& run, int hoveredLink) {
    // The first test keeps plain text, whose link is -1, from turning red when no link is hovered.
    // Text without a colour does show in red while its link is hovered.
    return run.link >= 0 && run.link == hoveredLink ? std::optional(Red) : run.colour;
}

} // namespace notice
