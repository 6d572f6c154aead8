#include "norr/str_to_int.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using norr::StrToIntDef;

struct Case {
    std::u16string text;
    int32_t expected;
};

class StrToIntDefTest : public testing::TestWithParam<Case> {};

TEST_P(StrToIntDefTest, ConvertsOrFallsBackToTheDefault) {
    EXPECT_EQ(StrToIntDef(GetParam().text, 200), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    DecimalTexts, StrToIntDefTest,
    testing::Values(Case{u"1500", 1500}, Case{u" 1500", 1500}, Case{u"   1500", 1500},
                    Case{u"1500 ", 200}, Case{u"+1500", 1500}, Case{u"-1", -1}, Case{u"0", 0},
                    Case{u"-0", 0}, Case{u"0001500", 1500}, Case{u"", 200}, Case{u" ", 200},
                    Case{u"+", 200}, Case{u"-", 200}, Case{u"+-1", 200}, Case{u"\t1500", 200},
                    Case{u"15 00", 200}, Case{u"1500a", 200}, Case{u"1.5", 200},
                    Case{u"2147483647", 2147483647}, Case{u"2147483648", 200},
                    Case{u"-2147483648", INT32_MIN}, Case{u"-2147483649", 200},
                    Case{u"99999999999999999999", 200}, Case{u"١٥٠٠", 200},
                    Case{u"１５００", 200}));

INSTANTIATE_TEST_SUITE_P(
    HexadecimalTexts, StrToIntDefTest,
    testing::Values(Case{u"$5DC", 1500}, Case{u"x5DC", 1500}, Case{u"X5dc", 1500},
                    Case{u"0x5DC", 1500}, Case{u"0X5dc", 1500}, Case{u" -$5DC", -1500},
                    Case{u"+0x5DC", 1500}, Case{u"$FFFFFFFF", -1}, Case{u"$80000000", INT32_MIN},
                    Case{u"$000000000005DC", 1500}, Case{u"$100000000", 200}, Case{u"$", 200},
                    Case{u"0x", 200}, Case{u"$5DG", 200}, Case{u"$ 5DC", 200}, Case{u"5DC", 200},
                    Case{u"$-5DC", 200}, Case{u"0x0x5DC", 200}));

} // namespace
