// notice_ink_bands LINES PICTURE [REFERENCE]: checks a picture of the main window's client
// area (as a screenshot under Xvfb or Wine saves it) for its notice: the rows of the notice's
// ink must form LINES separate bands, one per line. With REFERENCE, a picture of the same
// notice at another scale that passes the same check, the line pitch must also follow the
// scale. The scale is the picture's width over the window's design width. Exit code 1 when a
// check fails, 2 when a picture cannot be read.
#include "ink_bands.h"

#include <QImage>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

std::optional<NoticeInk> Measure(const char* path) {
    const QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "notice_ink_bands: cannot read %s\n", path);
        return std::nullopt;
    }
    const NoticeInk ink = MeasureNoticeInk(image);
    QString rows;
    for (const InkBand& band : ink.bands) {
        rows += QStringLiteral(" %1+%2").arg(band.top).arg(band.height);
    }
    std::printf("%s: scale %.2f, %zu bands at rows%s, pitch %.2f px (%.2f at 100 %%)\n", path,
                ink.scale, ink.bands.size(), qPrintable(rows), LinePitch(ink.bands),
                LinePitch(ink.bands) / ink.scale);
    std::fflush(stdout); // before any verdict on the error stream
    return ink;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: notice_ink_bands LINES PICTURE [REFERENCE]\n");
        return 2;
    }
    const size_t lines = std::strtoul(argv[1], nullptr, 10);
    const std::optional<NoticeInk> picture = Measure(argv[2]);
    if (!picture) {
        return 2;
    }
    if (picture->bands.size() != lines) {
        std::fprintf(stderr, "%s: the notice's %zu lines make %zu bands of ink\n", argv[2], lines,
                     picture->bands.size());
        return 1;
    }
    if (argc == 4) {
        const std::optional<NoticeInk> reference = Measure(argv[3]);
        if (!reference) {
            return 2;
        }
        if (reference->bands.size() != lines) {
            std::fprintf(stderr, "%s: the reference has %zu bands\n", argv[3],
                         reference->bands.size());
            return 1;
        }
        const double expected = LinePitch(reference->bands) * picture->scale / reference->scale;
        if (std::abs(LinePitch(picture->bands) - expected) > PitchTolerance) {
            std::fprintf(stderr, "%s: line pitch %.2f px, but %.2f px at its scale\n", argv[2],
                         LinePitch(picture->bands), expected);
            return 1;
        }
    }
    return 0;
}
