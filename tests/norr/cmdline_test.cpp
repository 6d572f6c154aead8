/*
 * Runs a table of command lines through SplitCommandLine and compares the argument lists. The rows
 * fix the rules for spaces, tabs, quotes and backslashes, and show that shell characters such as ;
 * and $ are ordinary text.
 */
#include "norr/cmdline.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char16_t* line;
    std::vector<std::u16string> arguments;
};

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsLikeWindowsPrograms) {
    EXPECT_EQ(norr::SplitCommandLine(GetParam().line), GetParam().arguments);
}

// After the program name a backslash is special only before a quote: a\\b keeps both, a\"b gives
// a"b, and in "a\\" the pair gives one backslash and the quote closes. An empty line gives no
// arguments, but a bare pair of quotes gives an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(
        SplitCase{u"", {}}, SplitCase{u"prog", {u"prog"}},
        SplitCase{u"\"C:\\Program Files\\a b\\e.exe\" ", {u"C:\\Program Files\\a b\\e.exe"}},
        // The program name takes no escapes: a backslash before its closing quote stays.
        SplitCase{u"\"C:\\dir\\\" -x", {u"C:\\dir\\", u"-x"}},
        SplitCase{u"p  -a\t-b   ", {u"p", u"-a", u"-b"}},
        SplitCase{u"p \"a b\" c", {u"p", u"a b", u"c"}}, SplitCase{u"p a\\\\b", {u"p", u"a\\\\b"}},
        SplitCase{u"p a\\\"b", {u"p", u"a\"b"}}, SplitCase{u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},
        SplitCase{u"p \"a\"\"b\"", {u"p", u"a\"b"}}, SplitCase{u"p \"\"", {u"p", u""}},
        SplitCase{u"p ab\"c d\"e", {u"p", u"abc de"}},
        SplitCase{u"p \"unterminated arg", {u"p", u"unterminated arg"}},
        SplitCase{u"p ; | $(rm -rf /) `x` &",
                  {u"p", u";", u"|", u"$(rm", u"-rf", u"/)", u"`x`", u"&"}},
        SplitCase{u"p --blacklist \"한국 목록.txt\"", {u"p", u"--blacklist", u"한국 목록.txt"}}));

} // namespace
