#include "notice_label/notice_image.h"
#include "notice_label/qt_font_metrics.h"
#include "pixels.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// Measured with the same font conversion as the rendering, so the expectations follow whatever
// font stands in for Tahoma.
int OwnLineHeight() {
    const QFontMetrics metrics(notice::ToQFont(notice::FontSpec{u"Tahoma", 8}));
    return metrics.ascent() + metrics.descent();
}

TEST(NoticeRendering, FirstNoticeIsBlueCentredBelowTwoEmptyLines) {
    const QImage image = notice::RenderNoticeImage(
        QStringLiteral("<BR><BR><ALIGN CENTER><FONT COLOR=\"clBLUE\">준비중...</FONT></ALIGN>"));
    ASSERT_EQ(image.size(), QSize(notice::NoticeBoxWidth, notice::NoticeBoxHeight));
    EXPECT_EQ(image.devicePixelRatio(), 1.0);

    // Any ink counts here, even faint glyph edges that are too pale to pass as bluish.
    const QRect ink = PixelsWhere(image, IsNotWhite);
    const QRect blue = PixelsWhere(image, IsBluish);
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_GE(ink.top(), 2 * OwnLineHeight()) << "the first two lines stay empty";
    EXPECT_LT(blue.bottom(), 3 * OwnLineHeight());
    EXPECT_NEAR(blue.center().x(), notice::NoticeBoxWidth / 2, 3);
    EXPECT_GT(blue.width(), 20) << "the Korean glyphs are drawn";
}

TEST(NoticeRendering, ColourNumbersHoldRedInTheLowestByte) {
    // Read as a number, #0000FF has FF in its lowest byte, which is red; HTML would make it blue.
    const QImage red = notice::RenderNoticeImage(QStringLiteral("<FONT COLOR=\"#0000FF\">MMMM"));
    EXPECT_FALSE(PixelsWhere(red, IsReddish).isEmpty());
    EXPECT_TRUE(PixelsWhere(red, IsBluish).isEmpty());

    const QImage blue = notice::RenderNoticeImage(QStringLiteral("<FONT COLOR=\"#FF0000\">MMMM"));
    EXPECT_FALSE(PixelsWhere(blue, IsBluish).isEmpty());
    EXPECT_TRUE(PixelsWhere(blue, IsReddish).isEmpty());
}

TEST(NoticeRendering, RulesSpanTheBoxAndBackgroundsFillBehindText) {
    const QImage image = notice::RenderNoticeImage(
        QStringLiteral("<HR SIZE=2><FONT COLOR=clBlack BGCOLOR=clYellow>MM"));
    // The last pixel row of the first line. A rule of thickness 2 fills this row and the one
    // above; the third row up must still be white.
    const int ruleBottom = OwnLineHeight() - 1;
    for (int x : {0, notice::NoticeBoxWidth / 2, notice::NoticeBoxWidth - 1}) {
        EXPECT_EQ(image.pixelColor(x, ruleBottom), QColor(Qt::black)) << x;
        EXPECT_EQ(image.pixelColor(x, ruleBottom - 1), QColor(Qt::black)) << x;
        EXPECT_EQ(image.pixelColor(x, ruleBottom - 2), QColor(Qt::white)) << x;
    }
    // An exact match: pixels where black glyph edges blend into the yellow are left out, yet the
    // box still spans the whole background.
    const QRect yellow =
        PixelsWhere(image, [](const QColor& c) { return c == QColor(Qt::yellow); });
    // The rule ends its line, so the text begins at the top of the second.
    EXPECT_EQ(yellow.top(), OwnLineHeight());
    EXPECT_EQ(yellow.left(), 0);
    EXPECT_EQ(yellow.height(), OwnLineHeight());
}

TEST(NoticeRendering, AnUnderlineStaysInsideItsLine) {
    // The Hangul face would put it below its descent, on the next line's top row.
    const QImage image = notice::RenderNoticeImage(QStringLiteral("<U>\uBC11\uC904 abc</U>"));
    notice::FontSpec underlined{u"Tahoma", 8};
    underlined.underline = true;
    const int lineHeight =
        notice::QtFontMetrics().TextCell(underlined, u"\uBC11\uC904 abc").Height();
    const QRect ink = PixelsWhere(image, IsNotWhite);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.bottom(), lineHeight);
}

} // namespace
