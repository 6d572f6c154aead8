#include "engine/childprocess.h"
#include "engine_fixture.h"
#include "norr/codepage.h"
#include "path_text_win32.h"

#include <windows.h>

#include <chrono>
#include <fstream>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A copy of the fake engine at the engine's place in a folder of its own.
class EngineFolder : public TEngineFolder {
public:
    explicit EngineFolder(std::u8string_view name = u8"엔진 폴더") : TEngineFolder(name) {
        PlaceFakeEngine();
    }
};

// The process's exit code once it has ended; nothing while it runs.
std::optional<DWORD> ExitCodeOnceEnded(DWORD pid, DWORD waitMs) {
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr)
        return 0; // gone already
    std::optional<DWORD> code;
    DWORD exitCode = 0;
    if (WaitForSingleObject(process, waitMs) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process, &exitCode))
        code = exitCode;
    CloseHandle(process);
    return code;
}

// No console window at all: where Windows Terminal is the default terminal, a hidden console's
// window shows up as a terminal window, and closing that ends the engine.
TEST(ChildProcessTest, StartsTheNamedEngineWithoutAConsoleWindowAndTerminatesItWithCodeZero) {
    EngineFolder folder;
    TChildProcess child(folder.EngineText(),
                        folder.CommandLine(u"--wrong-chksum \"a b\" 한글 -f 2"));
    const TEngineReport report = folder.WaitForReport();
    EXPECT_THAT(report.Arguments, testing::ElementsAre("--wrong-chksum", "a b", "한글", "-f", "2"));
    EXPECT_EQ(report.ConsoleWindow, "none");
    EXPECT_EQ(report.ShowWindow, std::to_string(SW_HIDE));
    EXPECT_EQ(ExitCodeOnceEnded(report.Pid, 0), std::nullopt) << "it waits to be ended";

    child.Terminate();
    EXPECT_EQ(ExitCodeOnceEnded(report.Pid, 0), std::optional<DWORD>(0));
}

// Another process of the machine holds every output pipe name that it could foresee.
TEST(ChildProcessTest, StartsWhileForeseeablePipeNamesAreTaken) {
    struct TClose {
        void operator()(HANDLE pipe) const { CloseHandle(pipe); }
    };
    std::vector<std::unique_ptr<void, TClose>> taken;
    for (unsigned serial = 0; serial < 256; ++serial) {
        const std::wstring name = L"\\\\.\\pipe\\veilgate-output-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(serial);
        taken.emplace_back(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0,
                                            0, 0, nullptr));
    }
    EngineFolder folder;
    {
        TChildProcess child(folder.EngineText(), folder.CommandLine(u"--exit-at-once"));
        EXPECT_NE(ExitCodeOnceEnded(folder.WaitForReport().Pid, 30000), std::nullopt);
    }
}

TEST(ChildProcessTest, WaitEndsWithTheEngineOrWithTheInterrupt) {
    EngineFolder folder;
    TInterrupt interrupt;
    {
        TChildProcess child(folder.EngineText(), folder.CommandLine(u"--exit-at-once"));
        child.WaitForEnd(interrupt);
        EXPECT_NE(ExitCodeOnceEnded(folder.WaitForReport().Pid, 0), std::nullopt);
    }
    fs::remove(fs::path(folder.Engine()) += ".report");
    TChildProcess child(folder.EngineText(), folder.CommandLine(u""));
    const TEngineReport report = folder.WaitForReport();
    interrupt.Raise();
    child.WaitForEnd(interrupt);
    EXPECT_EQ(ExitCodeOnceEnded(report.Pid, 0), std::nullopt) << "the interrupt ends no engine";
}

TEST(ChildProcessTest, OutputIsDrainedSoAFloodingEngineIsNotBlocked) {
    EngineFolder folder;
    TInterrupt interrupt;
    TChildProcess child(folder.EngineText(), folder.CommandLine(u"--flood --exit-at-once"));
    std::thread reader([&child] { child.DrainOutput(); });
    child.WaitForEnd(interrupt);
    child.Terminate();
    child.StopDraining();
    reader.join();
    EXPECT_FALSE(folder.WaitForReport().Arguments.empty());
}

TEST(ChildProcessTest, TheNamedProgramRunsWhateverTheCommandLinesFirstTokenSays) {
    EngineFolder folder;
    TChildProcess child(folder.EngineText(), u"\"C:\\windows\\system32\\cmd.exe\" -5 /c");
    EXPECT_THAT(folder.WaitForReport().Arguments, testing::ElementsAre("-5", "/c"));
}

TEST(ChildProcessTest, ProgramThatCannotStartThrowsWithTheSystemsText) {
    EngineFolder folder;
    const std::u16string missing = Text(folder.Engine().parent_path() / "missing.exe");
    for (const std::u16string& program : {missing, std::u16string()}) {
        try {
            TChildProcess child(program, u"\"" + program + u"\" x");
            ADD_FAILURE() << "started";
        } catch (const ELaunchError& error) {
            EXPECT_EQ(error.Stage(), ELaunchError::TStage::Process);
            EXPECT_STRNE(error.what(), "");
        }
    }
}

// Ends the process outright should it still run.
void EndProcess(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (process == nullptr)
        return;
    TerminateProcess(process, 1);
    CloseHandle(process);
}

// A process that the engine started still holds the output pipe's writing end after the engine
// has been terminated: StopDraining must end the reader all the same, whether it comes before
// the reader has begun or while it waits in a read.
TEST(ChildProcessTest, StopDrainingEndsTheReaderWhileAnotherProcessHoldsTheOutput) {
    for (const bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "stop before the reader begins" : "stop during a read");
        EngineFolder folder;
        DWORD descendant = 0;
        {
            TChildProcess child(folder.EngineText(), folder.CommandLine(u"--descendant"));
            const TEngineReport report = folder.WaitForReport();
            descendant = report.Descendant;
            ASSERT_NE(descendant, 0u);
            child.Terminate();
            if (stopFirst)
                child.StopDraining();
            std::promise<void> drained;
            std::thread reader([&] {
                child.DrainOutput();
                drained.set_value();
            });
            if (!stopFirst) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                child.StopDraining();
            }
            const bool ended = drained.get_future().wait_for(std::chrono::seconds(10)) ==
                               std::future_status::ready;
            EXPECT_EQ(ExitCodeOnceEnded(descendant, 0), std::nullopt) << "the fixture ended";
            EXPECT_TRUE(ended) << "the reader still waits";
            if (!ended)
                EndProcess(descendant); // frees the reader, so that the test can go on
            reader.join();
        }
        // The job ends the rest once the child's handles are gone.
        const bool gone = ExitCodeOnceEnded(descendant, 30000).has_value();
        EXPECT_TRUE(gone);
        if (!gone)
            EndProcess(descendant);
    }
}

// A program killed outright takes its engine with it: the job ends the engine once the last
// handle to it closes with the program.
TEST(ChildProcessTest, KilledOwnerTakesTheEngineWithIt) {
    // The host reads its arguments as UTF-8 through main's, which Windows hands over in the
    // ANSI code page: a folder named in ASCII.
    EngineFolder folder(u8"owner");
    // The host takes the engine and its command line as its arguments, quotes escaped.
    std::wstring hostLine = L"\"" + fs::path(norr::DecodeUTF8(ENGINE_HOST)).wstring() + L"\" \"" +
                            folder.Engine().wstring() + L"\" \"\\\"" + folder.Engine().wstring() +
                            L"\\\" --owned\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION host{};
    ASSERT_TRUE(CreateProcessW(nullptr, hostLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &host));
    const TEngineReport report = folder.WaitForReport();
    EXPECT_THAT(report.Arguments, testing::ElementsAre("--owned"));
    TerminateProcess(host.hProcess, 1);
    WaitForSingleObject(host.hProcess, INFINITE);
    CloseHandle(host.hProcess);
    CloseHandle(host.hThread);
    const bool ended = ExitCodeOnceEnded(report.Pid, 30000).has_value();
    EXPECT_TRUE(ended);
    if (!ended) // an engine left behind would hold the test run's output open
        EndProcess(report.Pid);
}

} // namespace
