#include "engine/childprocess.h"
#include "engine/doscommand.h"
#include "engine_fixture.h"
#include "norr/codepage.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Leaves nothing behind should a test fail; never signals a group or every process.
void EndIfRunning(pid_t pid) {
    if (pid > 1 && !ProcessGone(pid))
        kill(pid, SIGKILL);
}

class DosCommandTest : public testing::Test {
protected:
    void SetUp() override {
        Runner->SetOnRunEnded([this](bool stopAsked) { Ends.push_back(stopAsked); });
    }

    void Execute(const std::u16string& option) {
        Runner->SetApplicationName(Folder.EngineText());
        Runner->SetCommandLine(Folder.CommandLine(option));
        Runner->Execute();
    }

    // Lets the user-interface side handle the end of the current run.
    void HandleEnd() {
        const size_t before = Ends.size();
        ASSERT_TRUE(UI.RunUntil([&] { return Ends.size() > before; }));
    }

    void ExpectBusy() {
        try {
            Runner->Execute();
            FAIL() << "Execute while busy";
        } catch (const EDosCommand& error) {
            EXPECT_STREQ(error.what(), "DosCommand still running");
        }
    }

    TEngineFolder Folder;
    TUIQueue UI;
    std::vector<std::u16string> Boxes;
    std::vector<bool> Ends;
    std::unique_ptr<TDosCommand> Runner = std::make_unique<TDosCommand>(
        UI.Poster(), [this](const std::u16string& text) { Boxes.push_back(text); });
};

struct TArgumentCase {
    const char16_t* Option;
    std::vector<std::string> Arguments;
};

TEST_F(DosCommandTest, OptionStringReachesTheEngineAsPlainArguments) {
    const TArgumentCase cases[] = {
        {u"", {}},
        {u"-5 --set-ttl 4", {"-5", "--set-ttl", "4"}},
        {u"--blacklist \"C:\\My Lists\\a.txt\"", {"--blacklist", "C:\\My Lists\\a.txt"}},
        {u"\"a\\\\\\\"b\" c\\d \"\"\"x\"\"\"", {"a\\\"b", "c\\d", "\"x\""}},
        {u"--이름 \"한글 값\"", {"--이름", "한글 값"}},
        {u"; touch pwned | cat $(id) && echo `x` > out $HOME",
         {";", "touch", "pwned", "|", "cat", "$(id)", "&&", "echo", "`x`", ">", "out", "$HOME"}},
    };
    for (const TArgumentCase& c : cases) {
        SCOPED_TRACE(norr::EncodeCodePage(c.Option, norr::CodePageUTF8));
        Folder.PlaceFakeEngine();
        Execute(c.Option);
        const TEngineReport report = Folder.WaitForReport();
        EXPECT_EQ(report.Arguments, c.Arguments);
        EXPECT_TRUE(report.SessionLeader);
        Runner->Stop();
        HandleEnd();
        EXPECT_TRUE(ProcessGone(report.Pid));
    }
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_THAT(Boxes, IsEmpty());
    EXPECT_THAT(Ends, ElementsAre(true, true, true, true, true, true));
}

TEST_F(DosCommandTest, EngineThatFloodsItsOutputIsNotBlocked) {
    Folder.PlaceFakeEngine();
    Execute(u"--flood");
    const TEngineReport report = Folder.WaitForReport(); // written only after the flood
    Runner->Stop();
    HandleEnd();
    EXPECT_TRUE(ProcessGone(report.Pid));
}

TEST_F(DosCommandTest, FailedLaunchIsReportedByTheRunnerAfterExecuteReturned) {
    struct TCase {
        bool Place;
        const char16_t* SystemText;
    };
    for (const TCase& c :
         {TCase{true, u"Permission denied"}, TCase{false, u"No such file or directory"}}) {
        Boxes.clear();
        if (c.Place)
            Folder.PlaceFile("not a program", fs::perms::owner_read | fs::perms::owner_write);
        else
            Folder.Remove();
        Execute(u"-5"); // does not throw: the launch happens later, on the worker
        HandleEnd();
        EXPECT_THAT(Boxes, ElementsAre(u"ECreateProcessError\r\nError creating Process: " +
                                       Folder.CommandLine(u"-5") + u" - (" + c.SystemText + u")"));
        EXPECT_FALSE(Ends.back());
    }
}

// Uses up the descriptors the process may have while it lives, all but a sanitizer's two.
class TDescriptorsUsedUp {
public:
    TDescriptorsUsedUp() {
        // UBSan tests memory through a pipe the first time it checks an object of a type: leave
        // it two descriptors, and let it meet the launch error, which the runner makes when its
        // second pipe finds none, beforehand.
        ELaunchError(ELaunchError::TStage::Pipe, "").Stage();
        getrlimit(RLIMIT_NOFILE, &FSaved);
        rlimit lowered = FSaved;
        lowered.rlim_cur = 64;
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            FFillers.push_back(fd);
        for (int spare = 0; spare < 2 && !FFillers.empty(); ++spare) {
            close(FFillers.back());
            FFillers.pop_back();
        }
    }
    ~TDescriptorsUsedUp() {
        for (int fd : FFillers)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &FSaved);
    }

private:
    rlimit FSaved{};
    std::vector<int> FFillers;
};

TEST_F(DosCommandTest, PipeFailureIsReportedByTheRunner) {
    Folder.PlaceFakeEngine();
    {
        TDescriptorsUsedUp usedUp;
        Execute(u"");
        ASSERT_TRUE(UI.WaitForPending());
    }
    HandleEnd();
    EXPECT_THAT(Boxes,
                ElementsAre(u"ECreatePipeError\r\nError creating Pipe: Too many open files"));
    EXPECT_FALSE(Folder.Report().has_value());
}

TEST_F(DosCommandTest, BusyUntilTheEndHasBeenHandledOnTheUserInterfaceThread) {
    Folder.PlaceFakeEngine();
    Execute(u"");
    const TEngineReport first = Folder.WaitForReport();
    ExpectBusy(); // running

    Runner->Stop();
    ASSERT_TRUE(UI.WaitForPending());
    EXPECT_TRUE(ProcessGone(first.Pid)); // reaped before the end is handed over
    ExpectBusy();                        // ending
    EXPECT_THAT(Ends, IsEmpty());

    UI.RunPending();
    EXPECT_THAT(Ends, ElementsAre(true));
    Folder.PlaceFakeEngine();
    Runner->Execute(); // idle again
    const TEngineReport second = Folder.WaitForReport();
    Runner->Stop();
    HandleEnd();
    EXPECT_TRUE(ProcessGone(second.Pid));
}

TEST_F(DosCommandTest, EmptyCommandLineIsRefused) {
    try {
        Runner->Execute();
        FAIL() << "Execute without a command line";
    } catch (const EDosCommand& error) {
        EXPECT_STREQ(error.what(), "No Commandline to execute");
    }
    Runner->Stop(); // idle: nothing happens
    UI.RunPending();
    EXPECT_THAT(Ends, IsEmpty());
}

TEST_F(DosCommandTest, StopRightAfterExecuteLeavesNoProcess) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        Folder.PlaceFakeEngine();
        Execute(u"");
        Runner->Stop();
        HandleEnd();
        if (const auto report = Folder.Report()) {
            EXPECT_TRUE(ProcessGone(report->Pid));
        }
    }
    EXPECT_THAT(Ends, ElementsAre(true, true, true, true, true));
}

TEST_F(DosCommandTest, EngineEndingByItselfEndsTheRunUnasked) {
    Folder.PlaceFakeEngine();
    Execute(u"--exit-at-once");
    HandleEnd();
    EXPECT_THAT(Ends, ElementsAre(false));
    EXPECT_THAT(Boxes, IsEmpty());
    EXPECT_TRUE(ProcessGone(Folder.WaitForReport().Pid));
}

TEST_F(DosCommandTest, DestroyingTheRunnerEndsTheEngineBeforeItReturns) {
    Folder.PlaceFakeEngine();
    Execute(u"--descendant");
    const TEngineReport report = Folder.WaitForReport();
    Runner.reset();
    EXPECT_TRUE(ProcessGone(report.Pid));
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(report.Descendant); }));
    EndIfRunning(report.Descendant);
    UI.RunPending(); // the end notification of a destroyed runner is dropped
    EXPECT_THAT(Ends, IsEmpty());
}

TEST_F(DosCommandTest, DestroyingTheRunnerWhileItsEndWaitsForTheUserInterfaceDoesNotHang) {
    Folder.PlaceFakeEngine();
    Execute(u"");
    Folder.WaitForReport();
    Runner->Stop();
    ASSERT_TRUE(UI.WaitForPending()); // the worker now waits for the notification to run
    Runner.reset();
    UI.RunPending();
    EXPECT_THAT(Ends, IsEmpty());
}

// Stop ends the engine with every process it started: in a PID namespace of its own even one
// that left its process group; without the rights for a namespace, those in its process group.
TEST_F(DosCommandTest, StopEndsEveryProcessTheEngineStarted) {
    struct TCase {
        const char* Name;
        bool NamespaceRights;
        const char16_t* Option;
    };
    const TCase cases[] = {
        {"namespace", true, u"--descendant"},
        {"namespace, descendant in a session of its own", true, u"--descendant-own-session"},
        {"process group", false, u"--descendant"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Folder.PlaceFakeEngine();
        if (c.NamespaceRights)
            Execute(c.Option);
        else
            RunWithoutNamespaceRights([&] { Execute(c.Option); });
        const TEngineReport report = Folder.WaitForReport();
        EXPECT_EQ(report.FirstInNamespace, c.NamespaceRights);
        ASSERT_GT(report.Descendant, 0);
        Runner->Stop();
        HandleEnd();
        EXPECT_TRUE(ProcessGone(report.Pid));
        EXPECT_TRUE(WaitUntil([&] { return ProcessGone(report.Descendant); }));
        EndIfRunning(report.Descendant);
    }
}

// A descendant that left the engine's process group, without a namespace to end it, still holds
// the output pipe's writing end after Stop: the run must end all the same.
TEST_F(DosCommandTest, StopEndsTheRunWhileAnotherProcessHoldsTheEnginesOutput) {
    Folder.PlaceFakeEngine();
    RunWithoutNamespaceRights([&] { Execute(u"--descendant-own-session"); });
    const TEngineReport report = Folder.WaitForReport();
    Runner->Stop();
    const bool ended = UI.RunUntil([&] { return !Ends.empty(); }, std::chrono::seconds(10));
    EXPECT_FALSE(ProcessGone(report.Descendant)) << "the fixture holds the output no more";
    EndIfRunning(report.Descendant); // also frees a runner that hangs
    EXPECT_TRUE(ended) << "the run did not end";
    if (!ended)
        HandleEnd();
}

// The owner killed outright: in a namespace the engine takes every process it started along;
// without one, the engine itself still goes (its parent-death signal).
TEST(DosCommandOwner, KilledOwnerTakesTheEngineWithIt) {
    for (const bool namespaceRights : {true, false}) {
        SCOPED_TRACE(namespaceRights ? "namespace" : "process group");
        TEngineFolder folder;
        folder.PlaceFakeEngine();
        const std::string program = folder.Engine().string();
        const std::string commandLine = norr::EncodeCodePage(
            folder.CommandLine(u"--descendant-own-session"), norr::CodePageUTF8);
        char* const argv[] = {const_cast<char*>(ENGINE_HOST), const_cast<char*>(program.c_str()),
                              const_cast<char*>(commandLine.c_str()), nullptr};
        pid_t host = 0;
        const auto spawnHost = [&] {
            ASSERT_EQ(posix_spawn(&host, ENGINE_HOST, nullptr, nullptr, argv, environ), 0);
        };
        if (namespaceRights)
            spawnHost();
        else
            RunWithoutNamespaceRights(spawnHost);
        const TEngineReport report = folder.WaitForReport();
        EXPECT_EQ(report.FirstInNamespace, namespaceRights);
        kill(host, SIGKILL);
        waitpid(host, nullptr, 0);
        EXPECT_TRUE(WaitUntil([&] { return ProcessGone(report.Pid); }));
        if (namespaceRights) {
            EXPECT_TRUE(WaitUntil([&] { return ProcessGone(report.Descendant); }));
        }
        EndIfRunning(report.Pid);
        EndIfRunning(report.Descendant);
    }
}

} // namespace
