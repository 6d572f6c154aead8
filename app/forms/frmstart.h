#pragma once

#include <QWidget>

class QLabel;
class THTLabel;
class TRunToggle;
class TActivityIndicator;

// The start page: product title, the notice, and the run toggle with its busy indicator. Lives
// borderless inside the main window's client panel.
class TFrmStart : public QWidget {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 500;
    static constexpr int DesignHeight = 373;

    // Runs FormCreate.
    explicit TFrmStart(QWidget* owner);
    ~TFrmStart() override;

    QLabel* LabelTitle;
    THTLabel* LabelContent;
    TRunToggle* BtnStart; // checked = down = circumvention on
    TActivityIndicator* Indicator;

    // Puts the toggle in its off state: up, "실행하기", enabled, indicator hidden and still.
    void ShowSwitchedOff();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BtnStartClick();
};

// The start page inside the main window; set by the main window's FormCreate.
extern TFrmStart* FrmStart;
