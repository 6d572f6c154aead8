/*
 * Checks QuoteArgument in two ways for each case: against the exact quoted text, and by having
 * norr::SplitCommandLine read that text back to the original argument.
 */
#include "mtu/argument_quote.h"
#include "norr/cmdline.h"

#include <gtest/gtest.h>

namespace {

struct QuoteCase {
    const char16_t* argument;
    const char16_t* quoted;
};

class QuoteArgumentTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteArgumentTest, SplitterReadsTheArgumentBackUnchanged) {
    const std::u16string argument = GetParam().argument;
    const std::u16string quoted = QuoteArgument(argument);
    EXPECT_EQ(quoted, GetParam().quoted);
    EXPECT_EQ(norr::SplitCommandLine(u"p " + quoted + u" next"),
              (std::vector<std::u16string>{u"p", argument, u"next"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteArgumentTest,
    testing::Values(QuoteCase{u"eth0", u"eth0"}, QuoteCase{u"", u"\"\""},
                    QuoteCase{u"a b", u"\"a b\""}, QuoteCase{u"a\tb", u"\"a\tb\""},
                    QuoteCase{u"a\"b", u"\"a\\\"b\""},
                    // Backslashes matter only before a quote, including the closing one.
                    QuoteCase{u"a\\b", u"a\\b"}, QuoteCase{u"a\\\"b", u"\"a\\\\\\\"b\""},
                    QuoteCase{u"x y\\", u"\"x y\\\\\""}, QuoteCase{u"\\\\\"", u"\"\\\\\\\\\\\"\""},
                    QuoteCase{u"망 카드", u"\"망 카드\""}));

} // namespace
