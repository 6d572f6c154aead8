/*
 * Puts a yes/no question in a Qt message box, passes an address to the desktop's handler, and ends
 * the process without running exit handlers.
 */
#include "startup/system_seams.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

bool AskUpdateQuestion(const std::u16string& caption, const std::u16string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdU16String(caption),
                    QString::fromStdU16String(text), QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // The nearest Qt has to a system-modal box: modal and above all other windows.
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Dismissing the box with Escape counts as No, so false covers both a refusal and a dismissal.
    return box.exec() == QMessageBox::Yes;
}

void OpenWithShell(const std::u16string& address) {
    QDesktopServices::openUrl(QUrl(QString::fromStdU16String(address)));
}

void EndProcessAtOnce(int exitCode) {
    // _Exit need not flush stdio, so output still buffered in open streams is written out first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
