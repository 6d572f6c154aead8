#pragma once

#include "notice/layout.h"

#include <string>

namespace notice {

// The notice as a screen reader reads it: the drawn text in the markup's order, with one line
// break between lines that hold text.
std::u16string ReadingText(const NoticeLayout& layout);

// The drawn text of one link.
std::u16string LinkText(const NoticeLayout& layout, int link);

} // namespace notice
