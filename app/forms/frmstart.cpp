#include "forms/frmstart.h"

#include "forms/frmveilgate.h"
#include "notice_label/htlabel.h"
#include "platform/errorbox.h"
#include "widgets/activityindicator.h"
#include "widgets/runtoggle.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

TFrmStart* FrmStart = nullptr;

namespace {

const QString CaptionOff = QStringLiteral("실행하기");
const QString CaptionOn = QStringLiteral("실행중");

QFont Tahoma(int pixelSize) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TFrmStart::TFrmStart(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("FrmStart"));
    setWindowTitle(QStringLiteral("FrmStart"));
    resize(DesignWidth, DesignHeight);
    // The page of the system's colours for text (white, with black text, unless the user chose
    // a dark or high-contrast scheme); its labels take the text colour that goes with it.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    LabelTitle = new QLabel(QStringLiteral("Veilgate"), this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setGeometry(8, 40, 484, 81);
    LabelTitle->setAlignment(Qt::AlignCenter);
    QFont title = Tahoma(59);
    title.setStyleStrategy(QFont::PreferAntialias);
    LabelTitle->setFont(title);

    LabelContent = new THTLabel(this);
    LabelContent->setObjectName(QStringLiteral("LabelContent"));
    LabelContent->setGeometry(8, 160, 484, 105);
    LabelContent->setFont(Tahoma(11));
    LabelContent->setSuperSubScriptRatio(0.6666666666666666);

    BtnStart = new TRunToggle(this); // a group of its own that may be all up
    BtnStart->setObjectName(QStringLiteral("BtnStart"));
    BtnStart->setGeometry(168, 298, 163, 67);
    BtnStart->setText(CaptionOff);
    connect(BtnStart, &QToolButton::clicked, this,
            [this] { RunHandler([this] { BtnStartClick(); }); });

    // Created after the button, so it lies above it.
    Indicator = new TActivityIndicator(this);
    Indicator->setObjectName(QStringLiteral("Indicator"));
    Indicator->move(233, 314);

    RunHandler([this] { FormCreate(); });
}

TFrmStart::~TFrmStart() {
    if (FrmStart == this)
        FrmStart = nullptr;
}

void TFrmStart::FormCreate() {
    setWindowTitle(FrmVeilgate->windowTitle());
    setFont(QApplication::font());
    qApp->installEventFilter(this);
    Indicator->hide();
}

// The page sits in a panel with a font of its own, so it takes the desktop font explicitly and
// again whenever the application's changes, which the application hears of alone; the title and
// the notice keep their own fonts.
bool TFrmStart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationFontChange)
        setFont(QApplication::font());
    return false;
}

void TFrmStart::BtnStartClick() {
    const bool switchOn = BtnStart->isChecked();
    BtnStart->SetBusy(true); // first: it keeps the caption for those who cannot see the button
    BtnStart->setText(QString());
    Indicator->show();
    Indicator->SetAnimate(true);
    // The call may keep this thread from handling events; show the busy look before it.
    BtnStart->repaint();
    const bool returned = RunHandler([switchOn] {
        if (switchOn)
            FrmVeilgate->Start();
        else
            FrmVeilgate->Stop();
    });
    if (!returned) {
        // A refused Start leaves nothing running: the toggle must not stay stuck half-way.
        ShowSwitchedOff();
        return;
    }
    Indicator->hide();
    Indicator->SetAnimate(false);
    BtnStart->setText(switchOn ? CaptionOn : CaptionOff);
    BtnStart->SetBusy(false);
}

void TFrmStart::ShowSwitchedOff() {
    BtnStart->setChecked(false);
    Indicator->hide();
    Indicator->SetAnimate(false);
    BtnStart->setText(CaptionOff);
    BtnStart->SetBusy(false);
    BtnStart->setEnabled(true);
}
