#include "forms/frmstart.h"
#include "ink_bands.h"
#include "notice/htlabel.h"
#include "window_fixture.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>

namespace {

QString FourLineNotice() {
    QFile file(QString::fromUtf8(FOUR_LINE_NOTICE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FOUR_LINE_NOTICE;
    return QString::fromUtf8(file.readAll());
}

// The window drawn at a scale, as a screen of that scale shows it.
QImage Picture(QWidget& window, double scale) {
    QImage image((QSizeF(window.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    window.render(&image);
    return image;
}

// A notice of four lines with bold, italic, underlined, struck-out, sub- and superscript text,
// Hangul among Latin, as a reader sees it: four separate lines at every scale, their pitch
// growing with it.
TEST_F(WindowTest, TheNoticeKeepsItsLinesApartAtEveryScale) {
    // Qt's offscreen platform on Windows draws boxes for want of any font; the end-to-end test
    // looks at the Windows program's notice.
    if (QFontDatabase::families().isEmpty())
        GTEST_SKIP() << "this platform has no fonts";
    CreateWindow();
    FrmStart->LabelContent->setText(FourLineNotice());
    const NoticeInk reference = MeasureNoticeInk(Picture(*Window, 1));
    ASSERT_EQ(reference.bands.size(), 4u);
    for (double scale : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const NoticeInk ink = MeasureNoticeInk(Picture(*Window, scale));
        EXPECT_EQ(ink.bands.size(), 4u);
        EXPECT_NEAR(LinePitch(ink.bands), LinePitch(reference.bands) * scale, PitchTolerance);
    }
}

} // namespace
