#include "platform/focus_cues.h"
#include "platform/style.h"
#include "widgets/activityindicator.h"
#include "window_fixture.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

using testing::ElementsAre;

namespace {

// In field order: button down, empty caption, disabled, indicator shown and animating. The button
// already has its new position during the call, so the two looks differ only in the first field.
const TToggleLook ToggleSwitchingOn{true, QString(), false, true, true};
const TToggleLook ToggleSwitchingOff{false, QString(), false, true, true};

// Keys go to the window as the window system delivers them: to whatever has the focus.
void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

class KeyboardTest : public WindowTest {
protected:
    void CreateActiveWindow() {
        CreateWindow();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
};

TEST_F(KeyboardTest, TabReachesTheToggleAloneAndClicksLeaveTheFocusWhereItIs) {
    CreateActiveWindow();
    // Starts from no focused widget, so that the first Tab has to find the toggle itself.
    ToggleButton()->clearFocus();
    Key(Window.get(), Qt::Key_Tab);
    EXPECT_TRUE(ToggleButton()->hasFocus());
    Key(Window.get(), Qt::Key_Tab); // nothing else takes it: the start-page tab stays as it is
    EXPECT_TRUE(ToggleButton()->hasFocus());
    EXPECT_EQ(Window->BtnStart->focusPolicy(), Qt::NoFocus);

    ToggleButton()->clearFocus();
    Click(ToggleButton());
    EXPECT_FALSE(ToggleButton()->hasFocus());
    EXPECT_EQ(Toggle(), ToggleOn);
}

TEST_F(KeyboardTest, SpaceAndEnterSwitchLikeAClickAndTheFocusStays) {
    const struct {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } cases[] = {
        {"space", Qt::Key_Space, {}},
        {"return", Qt::Key_Return, {}},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier},
    };
    CreateActiveWindow(); // no engine file: the MTU pass shows the toggle as it is during the call
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // One window serves all three cases, and the exact two-element lists below hold only if
        // each case starts with empty records.
        MTUPasses.clear();
        LooksDuringMTUPass.clear();
        ToggleButton()->setFocus(Qt::TabFocusReason);
        Key(Window.get(), c.Key, c.Modifiers);
        EXPECT_EQ(Toggle(), ToggleOn);
        EXPECT_TRUE(ToggleButton()->hasFocus()); // a disabled button loses it during the call
        Key(Window.get(), c.Key, c.Modifiers);
        EXPECT_EQ(Toggle(), ToggleOff);
        EXPECT_THAT(MTUPasses, ElementsAre(200, 1500));
        EXPECT_THAT(LooksDuringMTUPass, ElementsAre(ToggleSwitchingOn, ToggleSwitchingOff));
    }
}

TEST_F(KeyboardTest, KeysDoNothingWithoutTheFocusOrWithAModifier) {
    CreateActiveWindow();
    ToggleButton()->setFocus(Qt::TabFocusReason);
    // The toggle has the focus here, so only the modifier can stop this key; the later keys are
    // plain and lack only the focus.
    Key(Window.get(), Qt::Key_Return, Qt::ControlModifier);
    ToggleButton()->clearFocus();
    Key(Window.get(), Qt::Key_Space);
    Key(Window.get(), Qt::Key_Return);
    EXPECT_EQ(Toggle(), ToggleOff);
    EXPECT_TRUE(MTUPasses.empty());
}

// Windows shows focus cues once the keyboard has moved about the window (unless its user asked
// to always see them), other systems with the focus itself; on and off alike.
TEST_F(KeyboardTest, TheFocusRingShowsAsThePlatformShowsFocusCues) {
    ASSERT_TRUE(TrySetStyle(QStringLiteral("Tablet Light")));
    const struct {
        const char* Name;
        Qt::Key Key;
    } keys[] = {{"tab", Qt::Key_Tab}, {"arrow", Qt::Key_Down}};
    for (const auto& key : keys) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(key.Name) + (on ? " on" : " off"));
            CreateActiveWindow(); // a window of its own: the keyboard's mark stays with one
            ToggleButton()->setChecked(on);
            ASSERT_TRUE(ToggleButton()->hasFocus()); // the window's one widget that takes it
            const QImage atStart = ToggleButton()->grab().toImage();
            Key(Window.get(), key.Key);
            EXPECT_TRUE(ToggleButton()->hasFocus());
            const QImage afterKey = ToggleButton()->grab().toImage();
            ToggleButton()->clearFocus();
            const QImage unfocused = ToggleButton()->grab().toImage();
            EXPECT_EQ(atStart != unfocused, FocusCuesAlwaysShown());
            EXPECT_NE(afterKey, unfocused);
        }
    }
    qApp->setStyleSheet(QString());
}

} // namespace
