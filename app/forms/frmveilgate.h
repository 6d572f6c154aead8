#pragma once

#include "engine/architecture.h"
#include "engine/doscommand.h"
#include "engine/enginelauncher.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QButtonGroup;
class QLabel;
class QToolButton;

// What the main window takes from the system; the program wires the real ones, tests their own.
struct TVeilgateServices {
    // The folder of the program's executable, ending in a separator.
    std::function<std::u16string()> ProgramFolder;
    TArchitecture Architecture = TArchitecture::X86;
    TEngineLauncher::PresenceTest EnginePresent;
    // One MTU pass over the machine's physical adapters; never fails outward.
    std::function<void(int32_t MTU)> MTUPass;
    TDosCommand::Poster PostToUI;
    // The configuration servers' base addresses, separated by blanks, in order of preference;
    // the start-up exchange asks them for "/api.init.php".
    std::u16string ServerURL;
    // Hands an address (an accepted update's, a notice link's) to the desktop user's shell;
    // false when that cannot be reached and nothing was opened.
    std::function<bool(const std::u16string& address)> OpenAddress;
    // Ends the process at once after an accepted update.
    std::function<void(int exitCode)> EndProcess;
};

// The main window: the menu strip, the client panel holding the start page, and the engine
// control with its runner.
class TFrmVeilgate : public QWidget {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 504;
    static constexpr int DesignHeight = 442;

    // Runs FormCreate; an error there is shown and the window is still usable.
    explicit TFrmVeilgate(TVeilgateServices services);
    ~TFrmVeilgate() override;

    QWidget* PanelMenu;
    QToolButton* BtnStart; // "처음화면", pressed; enabled at the end of FormCreate
    QToolButton* BtnConfig;
    QLabel* ImageLogo;
    QWidget* PanelMain;
    TDosCommand DosCommand;

    const std::u16string& GoodbyeDPI() const { return FLauncher.GoodbyeDPI(); }
    const std::u16string& GoodByeDPI_Option() const { return FLauncher.GoodByeDPI_Option(); }
    void SetGoodByeDPI_Option(std::u16string option);
    int32_t MTUSize() const { return FLauncher.MTUSize(); }
    void SetMTUSize(int32_t size) { FLauncher.SetMTUSize(size); }
    bool IsRun() const { return FLauncher.IsRun(); }

    void Start();
    void Stop();
    void MTUFragment(int32_t MTU);

    // The close guard: switches circumvention off when it is on. Never refuses the close.
    void FormCloseQuery(bool& CanClose);
    // Runs the close guard as an event handler of ours; also for the session's end.
    bool CloseQuery();
    // Switches circumvention off as the program ends past its close guard (the display went,
    // an error escaped): nothing is shown, since no display may be left to show it on.
    void SwitchOffAtEnd() noexcept;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void FormCreate();
    void CreateStartPage();
    void LoadServerInfo();
    void OpenAddress(const std::u16string& address);
    void RunEnded(bool stopAsked);

    TVeilgateServices FServices;
    TEngineLauncher FLauncher;
    QButtonGroup* FMenuGroup;
};

// The main window; set while it exists.
extern TFrmVeilgate* FrmVeilgate;
