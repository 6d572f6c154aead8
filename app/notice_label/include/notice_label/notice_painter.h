#pragma once

#include "notice/layout.h"
#include "notice_label/qt_font_metrics.h"

class QPainter;

namespace notice {

// Draws a laid-out notice with its top-left corner at the painter's origin, cut off at
// the layout's box; the link `hoveredLink` (or none for -1) shows as under the pointer.
void PaintNotice(QPainter& painter, const NoticeLayout& layout, QtFontMetrics& metrics,
                 int hoveredLink);

} // namespace notice
