// veilgate-notice-preview INPUT OUTPUT.png: renders a notice (UTF-8 text, "-" for standard
// input) as the start page shows it, so it can be checked before it is published.
#include "notice_label/notice_image.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>
#include <cstdio>
#include <optional>

namespace {

constexpr int ExitFailure = 2;

std::optional<QByteArray> ReadInput(const QString& path) {
    QFile file;
    const bool opened = path == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        std::fprintf(stderr, "veilgate-notice-preview: cannot read %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: veilgate-notice-preview INPUT OUTPUT.png\n"
                             "  INPUT: a notice as UTF-8 text, - for standard input\n");
        return ExitFailure;
    }
    const std::optional<QByteArray> input = ReadInput(arguments[1]);
    if (!input) {
        return ExitFailure;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString notice = decoder.decode(*input);
    const QString output = arguments[2];
    if (!notice::RenderNoticeImage(notice).save(output, "PNG")) {
        std::fprintf(stderr, "veilgate-notice-preview: cannot write %s\n", qUtf8Printable(output));
        return ExitFailure;
    }
    return 0;
}
