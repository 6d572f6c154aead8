/*
 * Draws the notice with Qt and saves it as a PNG, needing no display unless the environment names
 * a platform.
 */
#include "notice_preview.h"

#include "notice/notice_image.h"

#include <QApplication>

bool SaveNoticePreview(const std::string& notice, const std::filesystem::path& png) {
    // Must come before the QApplication, which chooses its platform when it is constructed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "veilgate-server";
    char* argv[] = {name, nullptr};
    const QApplication application(argc, argv);
    return notice::RenderNoticeImage(QString::fromStdString(notice))
        .save(QString::fromStdString(png.string()), "PNG");
}
