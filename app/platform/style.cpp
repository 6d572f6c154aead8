#include "platform/style.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QPointer>

namespace {

// A style sheet takes its palette() colours when it is applied; so when the system's colours
// change (a dark or high-contrast scheme chosen while the program runs), it is applied again.
class TSheetColours : public QObject {
public:
    explicit TSheetColours(QString sheet) : QObject(qApp), FSheet(std::move(sheet)) {
        Apply();
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only while it is still the application's sheet: nobody has set another since.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange &&
            QApplication::palette() != FPalette && qApp->styleSheet() == FSheet)
            Apply();
        return false;
    }

private:
    void Apply() {
        // Applying the sheet may itself announce a palette change: it is the one applied now.
        FPalette = QApplication::palette();
        qApp->setStyleSheet(FSheet);
        FPalette = QApplication::palette();
    }

    QString FSheet;
    QPalette FPalette;
};

} // namespace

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
    static QPointer<TSheetColours> applied; // goes with the application object
    delete applied;
    applied = new TSheetColours(QString::fromUtf8(sheet.readAll()));
    return true;
}
