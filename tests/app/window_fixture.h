#pragma once

#include "engine_fixture.h"
#include "forms/frmstart.h"
#include "forms/frmveilgate.h"
#include "platform/messagebox.h"
#include "widgets/runtoggle.h"

#include <QPoint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// How the toggle looked at one moment.
struct TToggleLook {
    bool Down;
    QString Caption;
    bool Enabled;
    bool IndicatorShown;
    bool IndicatorAnimating;
    bool operator==(const TToggleLook&) const = default;
};
void PrintTo(const TToggleLook& look, std::ostream* out);

inline const TToggleLook ToggleOff{false, QStringLiteral("실행하기"), true, false, false};
inline const TToggleLook ToggleOn{true, QStringLiteral("실행중"), true, false, false};

// A main window over a folder of its own, with message boxes and MTU passes recorded and the
// runner's end notifications held until the test runs them.
class WindowTest : public testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // Creates and shows the main window; `adjust` may change the services first.
    void CreateWindow(const std::function<void(TVeilgateServices&)>& adjust = {});

    TToggleLook Toggle() const;
    QToolButton* ToggleButton() const { return FrmStart->BtnStart; }

    // Mouse actions on a widget of the window, delivered as the window system would.
    void Press(QWidget* target, Qt::MouseButton button = Qt::LeftButton);
    void Release(QPoint windowPos, Qt::MouseButton button = Qt::LeftButton);
    void Click(QWidget* target, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(QWidget* target);
    QPoint CentreOf(QWidget* target) const;

    TEngineFolder Folder;
    TUIQueue UI;
    std::vector<TMessageBox> Boxes;
    std::vector<int32_t> MTUPasses;
    std::vector<TToggleLook> LooksDuringMTUPass;
    std::unique_ptr<TFrmVeilgate> Window;

private:
    MessageBoxShower FPreviousShower;
};
