/*
 * Reads a style sheet from the built-in resources and sets it for the whole application, replacing
 * the one before; if it cannot be opened, the current sheet stays.
 */
#include "platform/style.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QFile>

bool TrySetStyle(const QString& name) {
    QFile sheet(QStringLiteral(":/styles/%1.qss").arg(name));
    if (!sheet.open(QIODevice::ReadOnly)) {
        TMessageBox box;
        box.Caption = QGuiApplication::applicationDisplayName();
        box.Text = QStringLiteral("Style '%1' not found.").arg(name);
        box.Icon = TBoxIcon::Warning;
        ShowMessageBox(box);
        return false;
    }
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}
