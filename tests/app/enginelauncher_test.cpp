/*
 * Drives the launcher through starts and stops and checks which of its two ways it takes: running
 * the engine through the runner, or the MTU pass when no engine file is there. Real processes are
 * started, and the end of a run reaches the test only when the queue is run, so a test calls
 * HandleEnd before it starts again. Several tests change the file between Start and Stop to show
 * that Stop undoes what Start did, whatever the file looks like by then.
 */
#include "engine/enginefile.h"
#include "engine/enginelauncher.h"
#include "engine_fixture.h"
#include "norr/codepage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The launcher with the real runner and presence test over a folder of its own; the MTU pass is
// recorded, since it cannot run here.
class EngineLauncherTest : public testing::Test {
protected:
    void SetUp() override {
        Launcher.SetGoodbyeDPI(Folder.EngineText());
        Runner.SetOnRunEnded([this](bool stopAsked) { Ends.push_back(stopAsked); });
    }

    void HandleEnd() {
        // Counting from here keeps the end of an earlier run from passing for this one.
        const size_t before = Ends.size();
        ASSERT_TRUE(UI.RunUntil([&] { return Ends.size() > before; }));
    }

    // Members are destroyed in reverse order, so the launcher goes before the runner it uses, and
    // the runner before the queue and the lists its callbacks write to.
    TEngineFolder Folder;
    TUIQueue UI;
    std::vector<bool> Ends;
    std::vector<int32_t> MTUPasses;
    TDosCommand Runner{UI.Poster(), [](const std::u16string&) {}};
    TEngineLauncher Launcher{Runner, EngineFilePresent,
                             [this](int32_t MTU) { MTUPasses.push_back(MTU); }};
};

TEST_F(EngineLauncherTest, EnginePresentAtBothCallsIsStartedAndStopped) {
    Folder.PlaceFakeEngine();
    Launcher.SetGoodByeDPI_Option(u"-5 --dns-addr 77.88.8.8");
    Launcher.Start();
    EXPECT_TRUE(Launcher.IsRun());
    EXPECT_EQ(Runner.CommandLine(), Folder.CommandLine(u"-5 --dns-addr 77.88.8.8"));
    const TEngineReport report = Folder.WaitForReport();
    EXPECT_THAT(report.Arguments, ElementsAre("-5", "--dns-addr", "77.88.8.8"));

    Launcher.Stop();
    // The launcher counts as stopped at once, though the runner's end has not been handled yet.
    EXPECT_FALSE(Launcher.IsRun());
    HandleEnd();
    EXPECT_TRUE(ProcessGone(report.Pid));
    EXPECT_THAT(MTUPasses, IsEmpty());
}

TEST_F(EngineLauncherTest, CommandLineIsBuiltAfreshOnEveryStart) {
    Folder.PlaceFakeEngine();
    Launcher.SetGoodByeDPI_Option(u"-1");
    Launcher.Start();
    Launcher.Stop();
    HandleEnd();

    // Placing the engine again deletes the first run's report, which the wait below would
    // otherwise return with its "-1".
    Folder.PlaceFakeEngine();
    Launcher.SetGoodByeDPI_Option(u"");
    Launcher.Start();
    // The blank after the quoted path stays even when there are no options.
    EXPECT_EQ(Runner.CommandLine(), u"\"" + Folder.EngineText() + u"\" ");
    EXPECT_THAT(Folder.WaitForReport().Arguments, IsEmpty());
    Launcher.Stop();
    HandleEnd();
}

// A double quote in the program's folder: the command line's first token would be "<tmp>/my",
// where a decoy program waits; only the tested file may run, with the options as its arguments.
TEST_F(EngineLauncherTest, TheTestedFileRunsWhateverItsFolderIsCalled) {
    Folder.PlaceFakeEngine();
    const fs::path outside = Folder.Folder().parent_path();
    // The link leads to the fixture's own folder, so an engine started through it leaves its
    // report where WaitForReport looks.
    fs::create_directory_symlink(Folder.Folder(), outside / "my\"app");
    fs::copy_file(FAKE_ENGINE, outside / "my");
    // Starting one character before the folder text's end keeps the separator: with "/t/f/" the
    // cut is at 4, which leaves "/vendor/x86_64/goodbyedpi.exe" to follow the link's name.
    const std::u16string engine = norr::DecodeUTF8((outside / "my\"app").string()) +
                                  Folder.EngineText().substr(Folder.FolderText().size() - 1);
    Launcher.SetGoodbyeDPI(engine);
    Launcher.SetGoodByeDPI_Option(u"-5 \"a b\"");
    Launcher.Start();
    EXPECT_THAT(Folder.WaitForReport().Arguments, ElementsAre("-5", "a b"));
    EXPECT_FALSE(fs::exists(outside / "my.report")) << "the decoy ran";
    Launcher.Stop();
    HandleEnd();
}

TEST_F(EngineLauncherTest, EngineAbsentAtBothCallsUsesTheMTUPass) {
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
    };
    const TCase cases[] = {
        {"no file", [this] { Folder.Remove(); }},
        {"folder named like the engine", [this] { Folder.PlaceFolder(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange();
        MTUPasses.clear();
        Launcher.SetMTUSize(1280);
        Launcher.Start();
        EXPECT_TRUE(Launcher.IsRun());
        Launcher.Stop();
        EXPECT_FALSE(Launcher.IsRun());
        // Start passes the size that was set, and Stop passes 1500.
        EXPECT_THAT(MTUPasses, ElementsAre(1280, 1500));
    }
    // An end posted by the runner would be delivered here and show up in Ends.
    UI.RunPending();
    EXPECT_THAT(Ends, IsEmpty()); // the runner was never used
}

TEST_F(EngineLauncherTest, StopEndsTheEngineEvenWhenItsFileHasGoneSince) {
    Folder.PlaceFakeEngine();
    Launcher.Start();
    // The report must be read before Remove, which deletes it along with the engine.
    const TEngineReport report = Folder.WaitForReport();
    Folder.Remove();
    Launcher.Stop();
    HandleEnd();
    EXPECT_THAT(Ends, ElementsAre(true));
    EXPECT_TRUE(ProcessGone(report.Pid));
    EXPECT_THAT(MTUPasses, IsEmpty());
}

TEST_F(EngineLauncherTest, StopRestoresTheMTUEvenWhenTheEngineHasTurnedUpSince) {
    Folder.Remove();
    Launcher.Start();
    Folder.PlaceFakeEngine();
    Launcher.Stop();
    // No size was set in this test, so the 200 is the launcher's initial value.
    EXPECT_THAT(MTUPasses, ElementsAre(200, 1500));
    UI.RunPending();
    EXPECT_THAT(Ends, IsEmpty());
    EXPECT_FALSE(Folder.Report().has_value());
}

TEST_F(EngineLauncherTest, StartBeforeThePreviousRunHasEndedIsRefused) {
    Folder.PlaceFakeEngine();
    Launcher.Start();
    Folder.WaitForReport();
    // Nothing runs the queue before HandleEnd, so the runner stays busy here even once the process
    // itself is gone.
    Launcher.Stop();
    try {
        Launcher.Start();
        FAIL() << "Start while the runner is ending";
    } catch (const EDosCommand& error) {
        EXPECT_STREQ(error.what(), "DosCommand still running");
    }
    EXPECT_FALSE(Launcher.IsRun());
    HandleEnd();
    EXPECT_THAT(Ends, ElementsAre(true));
}

TEST_F(EngineLauncherTest, RunEndedUnaskedLeavesNothingToStop) {
    Folder.PlaceFakeEngine();
    Launcher.Start();
    // Called by hand while the engine is in fact still running; only the launcher's own state
    // changes.
    Launcher.RunEndedUnasked();
    EXPECT_FALSE(Launcher.IsRun());
    // With the file gone by now, the next Stop goes by the file again and restores the MTU.
    Folder.Remove();
    Launcher.Stop();
    // Start took the engine's way and made no pass, so the restoring 1500 is the only entry.
    EXPECT_THAT(MTUPasses, ElementsAre(1500));
    // The launcher's Stop went the MTU way and left the engine running, so the runner is stopped
    // directly.
    Runner.Stop();
    HandleEnd();
}

} // namespace
