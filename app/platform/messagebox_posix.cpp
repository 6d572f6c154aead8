#include "platform/system_messagebox.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

// Qt's own button texts are English. The program runs as root, so it loads no translation file
// (whoever can choose one could change what its boxes say): the labels are its own.
void LabelInKorean(QMessageBox& dialog) {
    static const struct {
        QMessageBox::StandardButton button;
        const char16_t* label;
    } Labels[] = {
        {QMessageBox::Yes, u"예"},
        {QMessageBox::No, u"아니요"},
        {QMessageBox::Ok, u"확인"},
    };
    for (const auto& [button, label] : Labels)
        if (QAbstractButton* shown = dialog.button(button))
            shown->setText(QString::fromUtf16(label));
}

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
    LabelInKorean(dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (box.Modality == TBoxModality::System)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setDefaultButton(ToQt(box.DefaultAnswer));
    switch (dialog.exec()) {
    case QMessageBox::Yes:
        return TBoxAnswer::Yes;
    case QMessageBox::No:
        return TBoxAnswer::No;
    default:
        return box.Buttons == TBoxButtons::YesNo ? TBoxAnswer::No : TBoxAnswer::Ok;
    }
}
