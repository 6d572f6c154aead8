#include "child_report.h"
#include "mtu/hidden_run.h"
#include "no_child_left.h"
#include "temp_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// netsh is a console program: a hidden console's window would show where Windows Terminal is
// the default terminal.
TEST(HiddenRunTest, ChildStartsHiddenWithoutAConsoleWindow) {
    TempFolder folder;
    const auto report = folder.Path() / "report";
    RunHiddenAndWait(ChildReportProgram(), ChildReportParameters(report));
    const std::optional<ChildReport> seen = ReadChildReport(report);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->ConsoleWindow, "none");
    EXPECT_EQ(seen->ShowWindow, std::to_string(SW_HIDE));
}

TEST(HiddenRunTest, ProgramThatCannotStartReturnsAtOnce) {
    TempFolder folder;
    const auto report = folder.Path() / "report";
    // Nothing here creates netsh.exe in the folder, so the first path names no file.
    for (const std::u16string& program :
         {(folder.Path() / "netsh.exe").u16string(), std::u16string()}) {
        RunHiddenAndWait(program, ChildReportParameters(report));
        EXPECT_FALSE(std::filesystem::exists(report));
        EXPECT_TRUE(NoChildLeft());
    }
}

} // namespace
