#include "child_report.h"
#include "mtu/hidden_run.h"
#include "scoped_path.h"
#include "temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every child of this process has been reaped.
bool NoChildLeft() {
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

struct ArgumentsCase {
    const char16_t* parameters;
    std::vector<std::string> arguments;
};

class HiddenRunArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

// The child waits a moment before it writes its report, so a report that is there and whole
// when the call returns shows that the call waited for the child's end.
TEST_P(HiddenRunArgumentsTest, ArgumentsArriveExactlyAndTheRunIsAwaited) {
    TempFolder folder;
    const auto report = folder.Path() / "report";
    RunHiddenAndWait(ChildReportProgram(), ChildReportParameters(report, GetParam().parameters));
    const std::optional<ChildReport> seen = ReadChildReport(report);
    ASSERT_TRUE(seen) << "returned before the child had ended";
    EXPECT_EQ(seen->Arguments, GetParam().arguments);
    EXPECT_TRUE(NoChildLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenRunArgumentsTest,
    testing::Values(
        ArgumentsCase{u"", {}},
        ArgumentsCase{u"link set dev eth0 mtu 200", {"link", "set", "dev", "eth0", "mtu", "200"}},
        ArgumentsCase{
            u"interface ipv4 set subinterface \"12\" mtu=200 store=persistent",
            {"interface", "ipv4", "set", "subinterface", "12", "mtu=200", "store=persistent"}},
        ArgumentsCase{u"\"a b\" \"\" c", {"a b", "", "c"}},
        // The first parameter follows the argument rules, not those of a program name.
        ArgumentsCase{u"\"a\\\"b\" \\\\server\\", {"a\"b", "\\\\server\\"}},
        // No shell sees the parameters.
        ArgumentsCase{u"; | $(touch x) `id` > out &",
                      {";", "|", "$(touch", "x)", "`id`", ">", "out", "&"}},
        ArgumentsCase{u"--name \"한국 목록.txt\"", {"--name", "한국 목록.txt"}}));

TEST(HiddenRunTest, ChildHasNoTerminalAndOnlyNullStreams) {
    TempFolder folder;
    const auto report = folder.Path() / "report";
    // A descriptor of ours that is not marked close-on-exec must still stay with us.
    const int stray = open("/dev/zero", O_RDONLY);
    ASSERT_GE(stray, 0);
    RunHiddenAndWait(ChildReportProgram(), ChildReportParameters(report));
    close(stray);
    const std::optional<ChildReport> seen = ReadChildReport(report);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->SessionLeader);
    EXPECT_THAT(seen->Descriptors,
                testing::UnorderedElementsAre("0 /dev/null", "1 /dev/null", "2 /dev/null"));
}

TEST(HiddenRunTest, ProgramThatCannotStartReturnsAtOnce) {
    TempFolder folder;
    const auto report = folder.Path() / "report";
    const auto plainFile = folder.Path() / "not-a-program";
    std::ofstream(plainFile) << "#!/bin/sh\n";
    const std::filesystem::path helper = CHILD_REPORT_PROGRAM;

    // A bare name is not looked up in PATH, and not in the current folder either.
    const std::filesystem::path oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    ScopedPath path(helper.parent_path().string());
    for (const std::u16string& program :
         {std::u16string(u"/nonexistent/veilgate/netsh"), std::u16string(),
          norr::DecodeUTF8(plainFile.string()), norr::DecodeUTF8(folder.Path().string()),
          norr::DecodeUTF8(helper.filename().string())}) {
        SCOPED_TRACE(norr::EncodeCodePage(program, norr::CodePageUTF8));
        RunHiddenAndWait(program, ChildReportParameters(report));
        EXPECT_FALSE(std::filesystem::exists(report));
        EXPECT_TRUE(NoChildLeft());
    }
    std::filesystem::current_path(oldFolder);
}

} // namespace
