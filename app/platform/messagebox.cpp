#include "platform/messagebox.h"

#include <QMessageBox>

namespace {

void ShowWithQt(const TMessageBox& box) {
    QMessageBox dialog(box.Icon == TBoxIcon::Warning ? QMessageBox::Warning : QMessageBox::Critical,
                       box.Caption, box.Text, QMessageBox::Ok);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

MessageBoxShower& InstalledShower() {
    static MessageBoxShower shower = ShowWithQt;
    return shower;
}

} // namespace

void ShowMessageBox(const TMessageBox& box) {
    InstalledShower()(box);
}

MessageBoxShower SetMessageBoxShower(MessageBoxShower shower) {
    return std::exchange(InstalledShower(), std::move(shower));
}
