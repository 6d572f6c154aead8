#include "norr/errors.h"
#include "platform/errorbox.h"
#include "program_version.h"
#include "quit/quit_signals.h"
#include "window_fixture.h"

#include <QTest>
#include <QToolButton>
#include <QtGui/private/qguiapplication_p.h>
#include <csignal>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

TEST_F(WindowTest, CloseSwitchesOffOnlyWhatIsOn) {
    struct TCase {
        const char* Name;
        int Clicks;
        std::vector<int32_t> MTUPasses;
    };
    // The last two cases expect the same passes for different reasons: after one click the 1500
    // comes from close(), after two it comes from the second click and close() must add nothing.
    const TCase cases[] = {
        {"never switched on", 0, {}},
        {"switched on", 1, {200, 1500}},
        {"switched on and off", 2, {200, 1500}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The list belongs to the fixture and outlives a turn of the loop; uncleared, the third
        // case would begin with the second one's passes.
        MTUPasses.clear();
        CreateWindow();
        for (int i = 0; i < c.Clicks; ++i)
            Click(ToggleButton());
        EXPECT_TRUE(Window->close()); // never refused
        EXPECT_FALSE(Window->isVisible());
        EXPECT_EQ(MTUPasses, c.MTUPasses);
        EXPECT_FALSE(Window->IsRun());
    }
}

// The query Windows sends at log-off or shut-down reaches Qt as this request.
TEST_F(WindowTest, SessionEndingRunsTheGuardButLeavesTheWindowOpen) {
    CreateWindow();
    Click(ToggleButton());
    QGuiApplicationPrivate::instance()->commitData();
    EXPECT_THAT(MTUPasses, ElementsAre(200, 1500));
    EXPECT_FALSE(Window->IsRun());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Toggle(), ToggleOff); // a cancelled log-off: running on, switched off
    // Switching on again shows that the guard left the toggle usable, not merely off.
    Click(ToggleButton());
    EXPECT_TRUE(Window->IsRun());
    EXPECT_EQ(Toggle(), ToggleOn);
}

TEST_F(WindowTest, ClosingWhileTheEngineRunsLeavesNoEngine) {
    Folder.PlaceFakeEngine();
    CreateWindow();
    Click(ToggleButton());
    // Waiting for the report before closing makes sure that the engine really runs and gives the
    // process id to look for afterwards.
    const TEngineReport report = Folder.WaitForReport();
    EXPECT_TRUE(Window->close());
    Window.reset(); // the program's end: the runner goes with the window
    EXPECT_TRUE(ProcessGone(report.Pid));
    UI.RunPending(); // an end that was still on its way is dropped
}

#ifndef _WIN32
TEST_F(WindowTest, QuitSignalsCloseTheWindowThroughTheGuard) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        MTUPasses.clear();
        CreateWindow();
        RouteQuitSignals([this] { Window->close(); });
        Click(ToggleButton());
        // Unrouted, these signals would end the test process by default. The window need not be
        // closed when raise returns, so the wait below keeps events running until it is.
        raise(signal);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }, 20000));
        EXPECT_THAT(MTUPasses, ElementsAre(200, 1500));
    }
    // The handler holds this fixture's pointer, which is invalid after the test, so it is replaced
    // by an empty one.
    RouteQuitSignals({});
}
#endif

TEST_F(WindowTest, ErrorInFormCreateIsShownAndLeavesTheMenuButtonDisabled) {
    CreateWindow([](TVeilgateServices& services) {
        services.ProgramFolder = []() -> std::u16string {
            throw norr::Exception("프로그램 폴더를 알 수 없습니다");
        };
    });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, QStringLiteral("베일게이트"));
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("프로그램 폴더를 알 수 없습니다."));
    EXPECT_EQ(Boxes[0].Icon, TBoxIcon::Critical);
    EXPECT_EQ(Window->windowTitle(), QString::fromStdU16String(test::ProgramCaption()));
    auto* home = Window->findChild<QToolButton*>(QStringLiteral("BtnStart"));
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->isEnabled());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(FrmStart, nullptr);
    EXPECT_TRUE(Window->close());
}

TEST(StandardErrorBox, FullStopIsAddedAfterCharactersBeyondIt) {
    struct TCase {
        const char16_t* Message;
        const char16_t* Shown;
    };
    // The rule goes by character code: '-' (0x2D) and '.' (0x2E) gain nothing, '/' (0x2F) is the
    // first that does. The emoji takes two UTF-16 units, and the stop must follow the whole pair.
    const TCase cases[] = {
        {u"", u""},
        {u"DosCommand still running", u"DosCommand still running."},
        {u"Done.", u"Done."},
        {u"Stop!", u"Stop!"},
        {u"(fine)", u"(fine)"},
        {u"a-", u"a-"},
        {u"path/", u"path/."},
        {u"3", u"3."},
        {u"실행 실패", u"실행 실패."},
        {u"smile \U0001F600", u"smile \U0001F600."},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WithFullStop(QString::fromUtf16(c.Message)), QString::fromUtf16(c.Shown));
}

TEST(StandardErrorBox, HandlersNeverLetAnErrorOut) {
    std::vector<TMessageBox> boxes;
    const MessageBoxShower previous = SetMessageBoxShower([&](const TMessageBox& box) {
        boxes.push_back(box);
        return TBoxAnswer::Ok;
    });
    EXPECT_TRUE(RunHandler([] {}));
    EXPECT_FALSE(RunHandler([] { throw std::runtime_error("boom"); }));
    // An int carries no message, yet it must be caught and shown too: two throws give two boxes,
    // and the handler that returned normally gives none.
    EXPECT_FALSE(RunHandler([] { throw 42; }));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("boom."));
    EXPECT_EQ(boxes[0].Icon, TBoxIcon::Critical);
    // The recorder refers to the local `boxes`, so the previous shower must be back before the
    // test returns.
    SetMessageBoxShower(previous);
}

} // namespace
