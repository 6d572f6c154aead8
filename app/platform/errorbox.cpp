/*
 * Shows an exception's message, read as UTF-8, through the shared ShowMessageBox.
 */
#include "platform/errorbox.h"

#include "platform/messagebox.h"

#include <QGuiApplication>

QString WithFullStop(const QString& message) {
    // The check for empty must come first, since back() needs a character.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ShowStandardError(const std::exception& error) {
    TMessageBox box;
    box.Caption = QGuiApplication::applicationDisplayName();
    box.Text = WithFullStop(QString::fromUtf8(error.what()));
    box.Icon = TBoxIcon::Critical;
    ShowMessageBox(box);
}
