#pragma once

#include <QImage>
#include <QString>

namespace notice {

// The notice box of the start page.
constexpr int NoticeBoxWidth = 484;
constexpr int NoticeBoxHeight = 105;

// The notice as the start page shows it: the label in its own font on the page's white
// background, at a device pixel ratio of 1.
QImage RenderNoticeImage(const QString& notice);

} // namespace notice
