#include "notice_label/notice_image.h"
#include "pixels.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString FirstNotice =
    QStringLiteral("<BR><BR><ALIGN CENTER><FONT COLOR=\"clBLUE\">준비중...</FONT></ALIGN>");

struct ToolRun {
    // Stays -1 when the tool cannot be started and is also used for a crash, so neither can pass
    // for the expected 0 or 2.
    int exitCode = -1;
    QString errors;
};

// Runs the tool as an operator would, without any display or platform setting.
ToolRun RunTool(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test program may have set this variable for itself, and a child would inherit it;
    // without it the tool has to cope on its own.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NOTICE_PREVIEW_TOOL), arguments);
    if (!process.waitForStarted()) {
        return {};
    }
    process.write(input);
    // Ends the tool's standard input. Reading for "-" goes on to the end of input and would
    // otherwise wait until the time limit.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

class PreviewTool : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return directory.filePath(QString::fromUtf8(name)); }
    // Deleted with its contents when the fixture goes, so files from one test cannot satisfy
    // another.
    QTemporaryDir directory;
};

TEST_F(PreviewTool, WritesTheLabelAsTheStartPageShowsIt) {
    QFile notice(PathOf("notice.txt"));
    ASSERT_TRUE(notice.open(QIODevice::WriteOnly));
    notice.write("\xEF\xBB\xBF" + FirstNotice.toUtf8()); // a BOM, as Windows editors write
    // Flushes the text to disk before the other process reads it.
    notice.close();

    const ToolRun run = RunTool({notice.fileName(), PathOf("notice.png")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage written(PathOf("notice.png"));
    ASSERT_EQ(written.size(), QSize(484, 105));
    EXPECT_EQ(written.pixelColor(0, 0), QColor(Qt::white));
    // QImage compares unequal when formats differ, and loading a PNG may pick another format than
    // the renderer did, so both sides are converted first.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
              notice::RenderNoticeImage(FirstNotice).convertToFormat(QImage::Format_RGB32));
}

TEST_F(PreviewTool, ReadsStandardInputForADash) {
    const ToolRun run = RunTool({QStringLiteral("-"), PathOf("stdin.png")}, FirstNotice.toUtf8());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(PixelsWhere(QImage(PathOf("stdin.png")), IsBluish).isEmpty());
}

TEST_F(PreviewTool, FailsWithExitCodeTwoAndAMessage) {
    QFile notice(PathOf("notice.txt"));
    ASSERT_TRUE(notice.open(QIODevice::WriteOnly));
    // A readable notice, so that in the output cases only the output can be the cause of failure.
    notice.write("notice");
    notice.close();
    const struct {
        const char* what;
        QStringList arguments;
        // Text the message must contain: the path at fault, or the usage line when an argument is
        // lacking.
        QString mentioned;
    } cases[] = {
        {"missing input", {PathOf("absent.txt"), PathOf("out.png")}, PathOf("absent.txt")},
        {"unwritable output",
         {notice.fileName(), PathOf("no/such/dir/out.png")},
         PathOf("no/such/dir/out.png")},
        {"output is a folder", {notice.fileName(), directory.path()}, directory.path()},
        {"no output named", {notice.fileName()}, QStringLiteral("usage")},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_TRUE(run.errors.contains(c.mentioned)) << c.what << ": " << run.errors.toStdString();
    }
}

} // namespace
