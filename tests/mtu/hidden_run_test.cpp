#include "child_report.h"
#include "mtu/hidden_run.h"
#include "no_child_left.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
