#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace notice {

// What a tag does, told by the leading letters of its name; closing tags by the first
// letter alone (a closing StrikeOut ends super- and subscript and strike-out together).
enum class TagKind {
    None,
    Align,
    Link,
    Bold,
    Font,
    Rule,
    Indent,
    Italic,
    Superscript,
    Subscript,
    StrikeOut,
    Underline,
};

struct Tag {
    TagKind kind = TagKind::None;
    bool closing = false;
    std::u16string text; // everything between < and >
};

// A line as the layout walks it: visible text (with &lt; and &gt; decoded) and tags.
using LineItem = std::variant<std::u16string, Tag>;

std::vector<LineItem> SplitLine(std::u16string_view line);

Tag ReadTag(std::u16string_view text);

// The value of attribute `name`, found at the first occurrence of its letters anywhere in
// the tag (any letter case); nothing when the tag does not hold them.
std::optional<std::u16string> AttributeValue(std::u16string_view tagText, std::u16string_view name);

} // namespace notice
