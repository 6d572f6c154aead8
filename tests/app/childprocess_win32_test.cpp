#include "engine/childprocess.h"
#include "norr/codepage.h"
#include "path_text_win32.h"
#include "temp_folder.h"

#include <windows.h>

#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// What the fake engine reported about itself.
struct TEngineReport {
    DWORD Pid = 0;
    std::string ShowWindow;
    std::vector<std::string> Arguments;
};

// Waits for a condition by polling; false when it did not come true in time.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A copy of the fake engine as goodbyedpi.exe in a folder of its own.
class EngineFolder {
public:
    explicit EngineFolder(std::wstring name = L"Veil Gate") : FName(std::move(name)) {
        fs::create_directory(Engine().parent_path());
        fs::copy_file(fs::path(norr::DecodeUTF8(FAKE_ENGINE)), Engine());
    }
    fs::path Engine() const { return FFolder.Path() / FName / "goodbyedpi.exe"; }
    // The command line as the launcher builds it: the quoted path, a blank, the options.
    std::u16string CommandLine(const std::u16string& option) const {
        return u"\"" + Text(Engine()) + u"\" " + option;
    }

    TEngineReport WaitForReport() const {
        fs::path file = Engine();
        file += ".report";
        if (!WaitUntil([&] { return fs::exists(file); }))
            throw std::runtime_error("the engine never reported");
        std::ifstream in(file, std::ios::binary);
        TEngineReport report;
        std::string line;
        std::getline(in, line);
        report.Pid = std::stoul(line);
        std::getline(in, report.ShowWindow);
        for (std::string argument; std::getline(in, argument, '\0');)
            report.Arguments.push_back(argument);
        return report;
    }

private:
    TempFolder FFolder;
    std::wstring FName;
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

TEST(ChildProcessTest, StartsTheNamedEngineHiddenWithItsOptionsAndTerminatesItWithCodeZero) {
    EngineFolder folder;
    TChildProcess child(folder.CommandLine(u"--wrong-chksum \"a b\" 한글 -f 2"));
    const TEngineReport report = folder.WaitForReport();
    EXPECT_THAT(report.Arguments, testing::ElementsAre("--wrong-chksum", "a b", "한글", "-f", "2"));
    EXPECT_EQ(report.ShowWindow, std::to_string(SW_HIDE));
    EXPECT_EQ(ExitCodeOnceEnded(report.Pid, 0), std::nullopt) << "it waits to be ended";

    child.Terminate();
    EXPECT_EQ(ExitCodeOnceEnded(report.Pid, 0), std::optional<DWORD>(0));
}

TEST(ChildProcessTest, WaitEndsWithTheEngineOrWithTheInterrupt) {
    EngineFolder folder;
    TInterrupt interrupt;
    {
        TChildProcess child(folder.CommandLine(u"--exit-at-once"));
        child.WaitForEnd(interrupt);
        EXPECT_NE(ExitCodeOnceEnded(folder.WaitForReport().Pid, 0), std::nullopt);
    }
    fs::remove(fs::path(folder.Engine()) += ".report");
    TChildProcess child(folder.CommandLine(u""));
    const TEngineReport report = folder.WaitForReport();
    interrupt.Raise();
    child.WaitForEnd(interrupt);
    EXPECT_EQ(ExitCodeOnceEnded(report.Pid, 0), std::nullopt) << "the interrupt ends no engine";
}

TEST(ChildProcessTest, OutputIsDrainedSoAFloodingEngineIsNotBlocked) {
    EngineFolder folder;
    TInterrupt interrupt;
    TChildProcess child(folder.CommandLine(u"--flood --exit-at-once"));
    std::thread reader([&child] { child.DrainOutput(); });
    child.WaitForEnd(interrupt);
    child.Terminate();
    child.StopDraining();
    reader.join();
    EXPECT_FALSE(folder.WaitForReport().Arguments.empty());
}

TEST(ChildProcessTest, ProgramThatCannotStartThrowsWithTheSystemsText) {
    EngineFolder folder;
    for (const std::u16string& line :
         {u"\"" + Text(folder.Engine().parent_path() / "missing.exe") + u"\" x",
          std::u16string(u"\"\" x")}) {
        try {
            TChildProcess child(line);
            ADD_FAILURE() << "started";
        } catch (const ELaunchError& error) {
            EXPECT_EQ(error.Stage(), ELaunchError::TStage::Process);
            EXPECT_STRNE(error.what(), "");
        }
    }
}

// A program killed outright takes its engine with it: the job ends the engine once the last
// handle to it closes with the program.
TEST(ChildProcessTest, KilledOwnerTakesTheEngineWithIt) {
    EngineFolder folder(L"owner");
    // The host takes the engine's command line as its one argument, quotes escaped.
    std::wstring hostLine = L"\"" + fs::path(norr::DecodeUTF8(ENGINE_HOST)).wstring() +
                            L"\" \"\\\"" + folder.Engine().wstring() + L"\\\" --owned\"";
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
    if (!ended) { // an engine left behind would hold the test run's output open
        const HANDLE engine = OpenProcess(PROCESS_TERMINATE, FALSE, report.Pid);
        TerminateProcess(engine, 1);
        CloseHandle(engine);
    }
}

} // namespace
