// Layout plus paint of a notice of twenty lines with mixed tags, as a label paint does it.
#include "notice/layout.h"
#include "notice_label/htlabel.h"
#include "notice_label/notice_image.h"
#include "notice_label/notice_painter.h"
#include "notice_label/palette_colours.h"
#include "notice_label/qt_font_metrics.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QString TwentyLineNotice() {
    QString notice;
    for (int i = 0; i < 20; ++i) {
        notice +=
            QStringLiteral("<ALIGN %1><B>공지 %2</B> <FONT COLOR=\"clRed\" SIZE=3>중요</FONT> "
                           "<I>italic</I> <U>밑줄</U> H<SUB>2</SUB>O x<SUP>2</SUP> "
                           "<A HREF=\"https://example.com/%2\">자세히</A> &lt;&amp;&gt;<BR>")
                .arg(i % 2 ? QStringLiteral("CENTER") : QStringLiteral("LEFT"))
                .arg(i);
    }
    return notice + QStringLiteral("<HR>끝");
}

// Text, colours and image are prepared once outside the timed loop; each iteration then pays for
// clearing the image, measuring, laying out and painting.
void LayoutAndPaint(benchmark::State& state) {
    const std::u16string text = TwentyLineNotice().toStdU16String();
    const QPalette palette = QApplication::palette();
    const notice::PaletteColours system(palette);
    notice::NoticeInput input;
    input.text = text;
    input.width = notice::NoticeBoxWidth;
    input.height = notice::NoticeBoxHeight;
    input.own = notice::Pen{notice::FontSpec{u"Tahoma", 8}, notice::Rgb{0, 0, 0}};
    QImage image(notice::NoticeBoxWidth, notice::NoticeBoxHeight,
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Each pass starts from white again; otherwise antialiased glyph edges would build up over
        // those of the pass before.
        image.fill(Qt::white);
        notice::QtFontMetrics metrics; // nothing measured yet, as for a new notice
        const notice::NoticeLayout layout = notice::LayOutNotice(input, metrics, system);
        // The painter goes out of scope with each iteration, which ends painting on the image
        // before the next fill touches it.
        QPainter painter(&image);
        notice::PaintNotice(painter, layout, metrics, -1);
    }
}
BENCHMARK(LayoutAndPaint)->Unit(benchmark::kMicrosecond);

// The whole widget: the text set again (laid out afresh, widths remembered) and rendered.
void LabelSetTextAndRender(benchmark::State& state) {
    const QString text = TwentyLineNotice();
    THTLabel label;
    label.resize(notice::NoticeBoxWidth, notice::NoticeBoxHeight);
    QImage image(notice::NoticeBoxWidth, notice::NoticeBoxHeight,
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        label.setText(text);
        image.fill(Qt::white);
        // DrawChildren without DrawWindowBackground keeps the widget from painting its window
        // background first, so the white fill stays beneath the text.
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(LabelSetTextAndRender)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Offscreen is only the default, letting the benchmark run without a display; a platform set
    // by the caller is kept. It has to be settled before QApplication is constructed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Fonts, the palette and the label all need the application object, so it is made before any
    // benchmark runs and outlives them all.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
