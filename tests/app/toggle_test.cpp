#include "notice_label/htlabel.h"
#include "widgets/activityindicator.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The looks expected inside the call, while the button is disabled; once the call is over they
// must have given way to ToggleOn and ToggleOff.
const TToggleLook ToggleSwitchingOn{true, QString(), false, true, true};
const TToggleLook ToggleSwitchingOff{false, QString(), false, true, true};

TEST_F(WindowTest, ClicksSwitchOnAndOffWithTheIndicatorDuringEachCall) {
    CreateWindow(); // no engine file: the MTU pass shows the toggle as it is during the call
    Click(ToggleButton());
    EXPECT_EQ(Toggle(), ToggleOn);
    EXPECT_TRUE(Window->IsRun());
    Click(ToggleButton());
    EXPECT_EQ(Toggle(), ToggleOff);
    EXPECT_FALSE(Window->IsRun());
    // Switching on passes 200 and switching off passes 1500, so the list also proves the order and
    // that each click acted once.
    EXPECT_THAT(MTUPasses, ElementsAre(200, 1500));
    EXPECT_THAT(LooksDuringMTUPass, ElementsAre(ToggleSwitchingOn, ToggleSwitchingOff));
}

TEST_F(WindowTest, IndicatorIsDrawnOverTheToggleDuringTheCall) {
    QImage during;
    CreateWindow([&](TVeilgateServices& services) {
        // Replaces the fixture's recording pass. The picture has to be taken inside the call,
        // since the indicator is hidden again when the click returns.
        services.MTUPass = [&](int32_t) {
            during = FrmStart->grab(FrmStart->Indicator->geometry()).toImage();
        };
    });
    Click(ToggleButton());
    ASSERT_FALSE(during.isNull());
    int dark = 0;
    int light = 0;
    // The conditional picks one of the two counters and the increment applies to it. Grey values
    // from 0 to 63 count as dark.
    for (int y = 0; y < during.height(); ++y)
        for (int x = 0; x < during.width(); ++x)
            (qGray(during.pixel(x, y)) < 64 ? dark : light)++;
    EXPECT_GT(dark, 0);     // the dots
    EXPECT_GT(light, dark); // the button around them
}

TEST_F(WindowTest, OnlyALeftClickReleasedInsideCounts) {
    CreateWindow();
    // A point on the title label, well clear of the toggle, in window coordinates as Release
    // expects them.
    const QPoint outside = CentreOf(FrmStart->LabelTitle);
    struct TCase {
        const char* Name;
        std::function<void()> Act;
    };
    const TCase cases[] = {
        {"released outside",
         [&] {
             Press(ToggleButton());
             EXPECT_TRUE(ToggleButton()->isDown()); // shows pressed while held
             Release(outside);
         }},
        {"right button", [&] { Click(ToggleButton(), Qt::RightButton); }},
        {"middle button", [&] { Click(ToggleButton(), Qt::MiddleButton); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Act();
        EXPECT_EQ(Toggle(), ToggleOff);
        EXPECT_FALSE(ToggleButton()->isDown());
    }
    // Checked once after all the cases, so a switch on that was undone again would still be
    // noticed.
    EXPECT_THAT(MTUPasses, IsEmpty());
}

TEST_F(WindowTest, DoubleClickIsTwoClicks) {
    CreateWindow();
    // Both presses of the double click must count: the first switches on with 200, the second off
    // with 1500.
    DoubleClick(ToggleButton());
    EXPECT_THAT(MTUPasses, ElementsAre(200, 1500));
    EXPECT_EQ(Toggle(), ToggleOff);
}

TEST_F(WindowTest, EngineIsStartedAndStoppedFromTheToggle) {
    // The engine file has to be there before the click; it is what makes the switch start a
    // process instead of using the MTU pass.
    Folder.PlaceFakeEngine();
    CreateWindow();
    Window->SetGoodByeDPI_Option(u"-5 --set-ttl 4");
    Click(ToggleButton());
    EXPECT_EQ(Toggle(), ToggleOn);
    // Waiting for the report makes sure that the engine really runs before it is stopped, and
    // yields the pid checked below.
    const TEngineReport report = Folder.WaitForReport();
    EXPECT_THAT(report.Arguments, ElementsAre("-5", "--set-ttl", "4"));
    Click(ToggleButton());
    EXPECT_EQ(Toggle(), ToggleOff);
    // The toggle is already off, but the end of the run is still queued for the UI. It is handled
    // here, and the look is checked again because that must not change it.
    ASSERT_TRUE(UI.WaitForPending());
    UI.RunPending();
    EXPECT_TRUE(ProcessGone(report.Pid));
    EXPECT_EQ(Toggle(), ToggleOff);
    EXPECT_THAT(MTUPasses, IsEmpty());
}

TEST_F(WindowTest, StartWhileTheRunnerIsStillEndingShowsTheErrorAndReturnsToOff) {
    Folder.PlaceFakeEngine();
    CreateWindow();
    Click(ToggleButton());
    Folder.WaitForReport();
    // The first click stops the run and the second asks for a new one while the old one's end is
    // still waiting in the queue, so the runner refuses.
    DoubleClick(ToggleButton()); // off, then on again before the run's end has been handled

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, QStringLiteral("베일게이트"));
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("DosCommand still running."));
    EXPECT_EQ(Boxes[0].Icon, TBoxIcon::Critical);
    EXPECT_EQ(Boxes[0].Buttons, TBoxButtons::Ok);
    EXPECT_EQ(Toggle(), ToggleOff);
    EXPECT_FALSE(Window->IsRun());

    ASSERT_TRUE(UI.WaitForPending()); // the run's end, handed over once the engine is reaped
    UI.RunPending();
    EXPECT_TRUE(ProcessGone(Folder.WaitForReport().Pid));
    Folder.PlaceFakeEngine();
    Click(ToggleButton()); // the runner is idle again
    EXPECT_EQ(Toggle(), ToggleOn);
    Folder.WaitForReport();
}

TEST_F(WindowTest, RunThatEndsByItselfReturnsTheToggleToOff) {
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        int Boxes;
    };
    // The number is how many message boxes the case must put up: none for an engine that ends
    // normally, one for a file that cannot be run.
    const TCase cases[] = {
        {"engine exits at once",
         [this] {
             Folder.PlaceFakeEngine();
             Window->SetGoodByeDPI_Option(u"--exit-at-once");
         },
         0},
        {"engine cannot be run",
         [this] { Folder.PlaceFile("text", std::filesystem::perms::owner_read); }, 1},
    };
    // The window must exist before the cases run, because the first one sets an option on it. It
    // is shared, so the second case also shows that a finished run leaves the toggle usable.
    CreateWindow();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        c.Arrange();
        Click(ToggleButton());
        // Even a run that is bound to fail shows as on at first, since its end is only handled
        // when the UI queue runs below.
        EXPECT_EQ(Toggle(), ToggleOn);
        ASSERT_TRUE(UI.RunUntil([&] { return !Window->IsRun(); }));
        EXPECT_EQ(Toggle(), ToggleOff);
        EXPECT_EQ(static_cast<int>(Boxes.size()), c.Boxes);
    }
}

TEST_F(WindowTest, EngineThatCannotBeRunGetsTheRunnersOwnBox) {
    // The file exists, so a start is attempted, but it has read permission only and no program
    // inside.
    Folder.PlaceFile("not a program", std::filesystem::perms::owner_read);
    CreateWindow();
    Click(ToggleButton());
    ASSERT_TRUE(UI.RunUntil([&] { return !Boxes.empty(); }));
    const TMessageBox& box = Boxes[0];
    // This caption is the test program's file name, unlike the box for a runner that is still
    // busy, which carries the application's title.
    EXPECT_EQ(box.Caption, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The path and the system's own error text are filled in at run time, so the expected text
    // fits any folder.
    EXPECT_EQ(box.Text, QStringLiteral("ECreateProcessError\r\nError creating Process: \"") +
                            QString::fromStdU16String(Folder.EngineText()) +
                            QStringLiteral("\"  - (") +
                            QString::fromStdU16String(NotAProgramText()) + u')');
    EXPECT_EQ(box.Icon, TBoxIcon::Critical);
    EXPECT_EQ(box.Modality, TBoxModality::Task);
}

} // namespace
