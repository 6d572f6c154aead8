#include "forms/frmveilgate.h"

#include "forms/accessibility.h"
#include "forms/frmstart.h"
#include "notice_label/htlabel.h"
#include "platform/errorbox.h"
#include "platform/messagebox.h"
#include "startup/get_http.h"
#include "startup/server_info.h"
#include "startup/server_list.h"
#include "version.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>

TFrmVeilgate* FrmVeilgate = nullptr;

namespace {

const QString LayoutCaption = QStringLiteral("베일게이트");
const QString PreparingNotice =
    QStringLiteral("<BR><BR><ALIGN CENTER><FONT COLOR=\"clBLUE\">준비중...</FONT></ALIGN>");

// %1: the address.
const QString AddressNotOpenedText = QStringLiteral(
    "주소를 열 수 없습니다.\n\n"
    "베일게이트는 관리자 권한으로 실행되므로, 브라우저가 같은 권한을 갖지 않도록 주소를 바탕 화면 "
    "사용자의 권한으로만 엽니다. 지금은 바탕 화면 사용자의 셸에 연결할 수 없습니다.\n\n"
    "아래 주소를 브라우저에서 직접 열어 주세요.\n"
    "%1");

// The runner's own error box stands alone, captioned with the executable's file name.
void ShowRunnerError(const std::u16string& text) {
    TMessageBox box;
    box.Caption = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    box.Text = QString::fromStdU16String(text);
    box.Icon = TBoxIcon::Critical;
    ShowMessageBox(box);
}

QToolButton* MenuButton(QWidget* parent, const QString& name, const QString& caption, int left) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setGeometry(left, 6, 65, 29);
    button->setAutoRaise(true); // flat
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TFrmVeilgate::TFrmVeilgate(TVeilgateServices services)
    : DosCommand(services.PostToUI, ShowRunnerError), FServices(std::move(services)),
      FLauncher(DosCommand, FServices.EnginePresent, [this](int32_t MTU) { MTUFragment(MTU); }) {
    FrmVeilgate = this;
    InstallAccessibleInterfaces();
    DosCommand.SetOnRunEnded([this](bool stopAsked) { RunHandler([&] { RunEnded(stopAsked); }); });
    BuildLayout();
    RunHandler([this] { FormCreate(); });
    // A log-off or shut-down query: the close guard runs, the window stays, should another
    // program cancel the session's end.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this] { CloseQuery(); });
}

TFrmVeilgate::~TFrmVeilgate() {
    if (FrmVeilgate == this)
        FrmVeilgate = nullptr;
}

void TFrmVeilgate::BuildLayout() {
    setObjectName(QStringLiteral("FrmVeilgate"));
    setWindowTitle(LayoutCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(DesignWidth, DesignHeight);
    setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    // The system's button face, and with it the colours that go with it, whichever they are.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    PanelMenu = new QWidget(this);
    PanelMenu->setObjectName(QStringLiteral("PanelMenu"));
    PanelMenu->setGeometry(0, 0, DesignWidth, 41);

    BtnStart = MenuButton(PanelMenu, QStringLiteral("BtnStart"), QStringLiteral("처음화면"), 0);
    BtnStart->setChecked(true);
    BtnStart->setEnabled(false);
    BtnConfig = MenuButton(PanelMenu, QStringLiteral("BtnConfig"), QStringLiteral("환경설정"), 65);
    BtnConfig->setEnabled(false);
    BtnConfig->hide();
    // One tab pressed at all times: clicking the pressed one leaves it pressed.
    FMenuGroup = new QButtonGroup(this);
    FMenuGroup->setExclusive(true);
    FMenuGroup->addButton(BtnStart, 1);
    FMenuGroup->addButton(BtnConfig, 2);

    ImageLogo = new QLabel(PanelMenu);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setGeometry(392, 6, 99, 29);
    ImageLogo->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
    ImageLogo->setAccessibleName(QStringLiteral("베일게이트 로고"));

    PanelMain = new QWidget(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setGeometry(0, 41, DesignWidth, 400);
    PanelMain->setAutoFillBackground(true);
    PanelMain->setBackgroundRole(QPalette::Base);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    PanelMain->setFont(tahoma);
}

void TFrmVeilgate::FormCreate() {
    // The application's title (its boxes' caption) is its name: a display name would be
    // appended to the window's caption on Windows.
    QCoreApplication::setApplicationName(LayoutCaption);
    setWindowTitle(LayoutCaption + QStringLiteral(" v ") + QString::fromUtf16(VeilgateVersion));
    // The window sets no font of its own: it takes the application's, which is the desktop
    // font and follows the system's.
    FLauncher.SetGoodbyeDPI(EnginePath(FServices.ProgramFolder(), FServices.Architecture));
    FLauncher.SetGoodByeDPI_Option(std::u16string());
    FLauncher.SetMTUSize(TEngineLauncher::DefaultMTU);
    FLauncher.SetIsRun(false);
    CreateStartPage();
    LoadServerInfo();
    BtnStart->setEnabled(true);
}

void TFrmVeilgate::CreateStartPage() {
    // Created as a child of the panel: owner and parent at once, borderless, at its top-left.
    FrmStart = new TFrmStart(PanelMain);
    FrmStart->move(0, 0);
    FrmStart->LabelContent->setText(PreparingNotice);
    // Links open as the update address does, through the program's one way to the shell.
    if (FServices.OpenAddress)
        FrmStart->LabelContent->setLinkOpener(
            [this](const QString& target) { OpenAddress(target.toStdU16String()); });
    FrmStart->show();
}

void TFrmVeilgate::LoadServerInfo() {
    const TServerInfoSeams seams{
        .request =
            [](const std::u16string& servers) {
                return GetFirstAnswer(InitAnswerAddresses(servers));
            },
        .askYesNo =
            [](const std::u16string& caption, const std::u16string& text) {
                TMessageBox box;
                box.Caption = QString::fromStdU16String(caption);
                box.Text = QString::fromStdU16String(text);
                box.Buttons = TBoxButtons::YesNo;
                box.Modality = TBoxModality::System;
                box.DefaultAnswer = TBoxAnswer::Yes;
                return ShowMessageBox(box) == TBoxAnswer::Yes;
            },
        .openAddress = [this](const std::u16string& address) { OpenAddress(address); },
        .exitProcess = FServices.EndProcess,
    };
    const TServerInfoTarget target{
        .caption = [this] { return windowTitle().toStdU16String(); },
        .setNotice =
            [](const std::u16string& markup) {
                FrmStart->LabelContent->setText(QString::fromStdU16String(markup));
            },
        .setOption = [this](const std::u16string& option) { SetGoodByeDPI_Option(option); },
        .setMTU = [this](int32_t mtu) { SetMTUSize(mtu); },
    };
    ::LoadServerInfo(FServices.ServerURL, seams, target);
}

// The program runs as administrator (root): where the desktop user's shell cannot be reached,
// nothing opens with those rights, and the user learns why and which address to open.
void TFrmVeilgate::OpenAddress(const std::u16string& address) {
    if (FServices.OpenAddress(address))
        return;
    TMessageBox box;
    box.Caption = QGuiApplication::applicationDisplayName();
    box.Text = AddressNotOpenedText.arg(QString::fromStdU16String(address));
    box.Icon = TBoxIcon::Warning;
    ShowMessageBox(box);
}

void TFrmVeilgate::SetGoodByeDPI_Option(std::u16string option) {
    FLauncher.SetGoodByeDPI_Option(std::move(option));
}

void TFrmVeilgate::Start() {
    FLauncher.Start();
}

void TFrmVeilgate::Stop() {
    FLauncher.Stop();
}

void TFrmVeilgate::MTUFragment(int32_t MTU) {
    FServices.MTUPass(MTU);
}

// An engine that ended by itself, or never started, is not running: say so on the toggle.
void TFrmVeilgate::RunEnded(bool stopAsked) {
    if (stopAsked)
        return;
    FLauncher.RunEndedUnasked();
    if (FrmStart)
        FrmStart->ShowSwitchedOff();
}

void TFrmVeilgate::FormCloseQuery(bool&) {
    if (!IsRun())
        return;
    Stop();
    // The window may stay: its toggle must then show what runs.
    if (FrmStart)
        FrmStart->ShowSwitchedOff();
}

bool TFrmVeilgate::CloseQuery() {
    bool CanClose = true;
    RunHandler([&] { FormCloseQuery(CanClose); });
    return CanClose;
}

void TFrmVeilgate::SwitchOffAtEnd() noexcept {
    if (!IsRun())
        return;
    try {
        Stop();
    } catch (...) {
        // The program is ending: there is no one left to tell.
    }
}

void TFrmVeilgate::closeEvent(QCloseEvent* event) {
    event->setAccepted(CloseQuery());
}
