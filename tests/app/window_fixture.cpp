/*
 * Builds the main window with replaced services and gives the tests mouse input and a snapshot of
 * the toggle. Message boxes, MTU passes and calls posted to the UI are collected instead of taking
 * effect, so a test decides when queued calls run and can check what was asked for. CreateWindow
 * has to come before any of the mouse helpers or Toggle, which use the window and its start page.
 */
#include "window_fixture.h"

#include "engine/enginefile.h"
#include "widgets/activityindicator.h"

#include <QTest>
#include <QToolButton>
#include <ostream>

// GoogleTest finds this by name and uses it in failure messages. ToggleSwitchingOn, for instance,
// prints as: down "" disabled indicator shown animating.
void PrintTo(const TToggleLook& look, std::ostream* out) {
    *out << (look.Down ? "down" : "up") << " \"" << look.Caption.toStdString() << "\" "
         << (look.Enabled ? "enabled" : "disabled") << " indicator "
         << (look.IndicatorShown ? "shown" : "hidden") << ' '
         << (look.IndicatorAnimating ? "animating" : "still");
}

WindowTest::WindowTest() {
    FPreviousShower = SetMessageBoxShower([this](const TMessageBox& box) {
        Boxes.push_back(box);
        return TBoxAnswer::Ok;
    });
}

WindowTest::~WindowTest() {
    // The window goes first, so that a box put up while it closes is still recorded and never
    // waits for a user.
    Window.reset();
    SetMessageBoxShower(FPreviousShower);
}

void WindowTest::CreateWindow(const std::function<void(TVeilgateServices&)>& adjust) {
    TVeilgateServices services;
    services.ProgramFolder = [this] { return Folder.FolderText(); };
    services.Architecture = TArchitecture::X64;
    services.EnginePresent = EngineFilePresent;
    services.MTUPass = [this](int32_t MTU) {
        MTUPasses.push_back(MTU);
        // The start page may not exist when a pass is made; the size is then recorded without a
        // look, and the two lists differ in length.
        if (FrmStart)
            LooksDuringMTUPass.push_back(Toggle());
    };
    // Calls for the UI wait in this queue until a test runs them.
    services.PostToUI = UI.Poster();
    if (adjust)
        adjust(services);
    // The services are moved into the window, so a test's adjustments have to be made before this,
    // on top of the defaults above.
    Window = std::make_unique<TFrmVeilgate>(std::move(services));
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
}

TToggleLook WindowTest::Toggle() const {
    const QToolButton* button = FrmStart->BtnStart;
    // The order must match the fields of TToggleLook: down, caption, enabled, indicator shown,
    // indicator animating.
    return {button->isChecked(), button->text(), button->isEnabled(),
            FrmStart->Indicator->isVisible(), FrmStart->Indicator->Animate()};
}

QPoint WindowTest::CentreOf(QWidget* target) const {
    return target->mapTo(Window.get(), target->rect().center());
}

void WindowTest::Press(QWidget* target, Qt::MouseButton button) {
    // The event goes to the window rather than to the widget, so Qt itself finds what lies under
    // the point, and a covered or disabled target behaves as it would for a user.
    QTest::mousePress(Window->windowHandle(), button, {}, CentreOf(target));
}

void WindowTest::Release(QPoint windowPos, Qt::MouseButton button) {
    QTest::mouseRelease(Window->windowHandle(), button, {}, windowPos);
}

void WindowTest::Click(QWidget* target, Qt::MouseButton button) {
    QTest::mouseClick(Window->windowHandle(), button, {}, CentreOf(target));
}

void WindowTest::DoubleClick(QWidget* target) {
    QTest::mouseDClick(Window->windowHandle(), Qt::LeftButton, {}, CentreOf(target));
}
