/*
 * Shows a box as a QMessageBox and translates icon, buttons and answer between the program's enums
 * and Qt's.
 */
#include "platform/system_messagebox.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon ToQt(TBoxIcon icon) {
    switch (icon) {
    case TBoxIcon::Warning:
        return QMessageBox::Warning;
    case TBoxIcon::Critical:
        return QMessageBox::Critical;
    case TBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ToQt(TBoxAnswer answer) {
    switch (answer) {
    case TBoxAnswer::Yes:
        return QMessageBox::Yes;
    case TBoxAnswer::No:
        return QMessageBox::No;
    case TBoxAnswer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

TBoxAnswer ShowSystemMessageBox(const TMessageBox& box) {
    const QMessageBox::StandardButtons buttons =
        box.Buttons == TBoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    // No owner window: the box stands on its own and blocks the whole program while open.
    QMessageBox dialog(ToQt(box.Icon), box.Caption, box.Text, buttons);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (box.Modality == TBoxModality::System)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A Yes/No box whose DefaultAnswer is left at Ok names a button the dialog does not hold; the
    // call then changes nothing and Qt picks the default.
    dialog.setDefaultButton(ToQt(box.DefaultAnswer));
    switch (dialog.exec()) {
    case QMessageBox::Yes:
        return TBoxAnswer::Yes;
    case QMessageBox::No:
        return TBoxAnswer::No;
    default:
        // A result other than Yes or No is Ok for a plain box. For a question it counts as No, so
        // a dialog ended in some other way is not taken as consent.
        return box.Buttons == TBoxButtons::YesNo ? TBoxAnswer::No : TBoxAnswer::Ok;
    }
}
