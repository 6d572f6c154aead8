#include "norr/errors.h"
#include "norr/markers.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using norr::ExtractBetween;
using norr::ExtractBetweenAt;

struct ExtractCase {
    const char16_t* text;
    const char16_t* left;
    const char16_t* right;
    int32_t positionIn;
    std::u16string value;
    int32_t positionOut;
};

class ExtractBetweenAtTest : public testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractBetweenAtTest, ReturnsTheValueAndMovesThePosition) {
    const ExtractCase& c = GetParam();
    int32_t position = c.positionIn;
    EXPECT_EQ(ExtractBetweenAt(c.text, c.left, c.right, position), c.value);
    EXPECT_EQ(position, c.positionOut);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, ExtractBetweenAtTest,
    testing::Values(
        // Position ends one past the first unit of the right marker.
        ExtractCase{u"a[xy]b", u"[", u"]", 1, u"xy", 6},
        ExtractCase{u"a[xy]]b", u"[", u"]]", 1, u"xy", 6},
        ExtractCase{u"a[xy]b", u"<", u"]", 1, u"", 0},
        ExtractCase{u"a]x[yz", u"[", u"]", 1, u"", 0},
        // An empty left marker starts at 1 whatever the position says.
        ExtractCase{u"abc]d", u"", u"]", 99, u"abc", 5},
        ExtractCase{u"abc]d", u"", u"]", 0, u"abc", 5},
        ExtractCase{u"ab[cd", u"[", u"", 1, u"cd", 7}, ExtractCase{u"abc", u"", u"", 1, u"abc", 5},
        ExtractCase{u"", u"", u"", 1, u"", 2}, ExtractCase{u"ab[", u"[", u"]", 1, u"", 0},
        ExtractCase{u"ab[", u"[", u"", 1, u"", 5},
        // The search starts at the position and needs the whole marker to fit.
        ExtractCase{u"[a][b]", u"[", u"]", 4, u"b", 7},
        ExtractCase{u"[a][b]", u"[", u"]", 0, u"", 0},
        ExtractCase{u"[a][b]", u"[", u"]", -3, u"", 0},
        ExtractCase{u"[a][b]", u"[", u"]", 7, u"", 0},
        ExtractCase{u"[a][b]", u"[b", u"]", 5, u"", 0},
        ExtractCase{u"[a][b]", u"[", u"]", INT32_MAX, u"", 0},
        // The right marker is searched from the start of the value, not from the position.
        ExtractCase{u"]x=1]", u"=", u"]", 1, u"1", 6},
        // ASCII letters match in any case and come back as written; others are not folded.
        ExtractCase{u"{\"CoNtEnT\":\"Hello\"}", u"\"content\":\"", u"\"", 1, u"Hello", 19},
        ExtractCase{u"{\"key\":\"v\"}", u"\"KEY\":\"", u"\"", 1, u"v", 11},
        ExtractCase{u"{\"\u00C9\":\"v\"}", u"\"\u00E9\":\"", u"\"", 1, u"", 0},
        ExtractCase{u"{\"\u00E9\":\"\uD55C\uAE00\"}", u"\"\u00E9\":\"", u"\"", 1, u"\uD55C\uAE00",
                    10},
        // Escaped quotes are skipped, and the value keeps its escapes.
        ExtractCase{u"{\"a\":\"say \\\"hi\\\" now\"}", u"\"a\":\"", u"\"", 1, u"say \\\"hi\\\" now",
                    22},
        ExtractCase{u"{'a':'it\\'s'}", u"'a':'", u"'", 1, u"it\\'s", 13},
        // A value ending in an escaped backslash runs on to the next quote.
        ExtractCase{u"{\"a\":\"x\\\\\",\"b\":\"y\"}", u"\"a\":\"", u"\"", 1, u"x\\\\\",", 13},
        ExtractCase{u"{\"a\":\"x\\\\\"}", u"\"a\":\"", u"\"", 1, u"", 0},
        // A left marker whose quotes are escaped inside another value is not a key.
        ExtractCase{u"x\\\"k\":\"bad\" \"k\":\"good\"", u"\"k\":\"", u"\"", 1, u"good", 23},
        // Other right markers mask nothing, the two-unit quote-apostrophe one included.
        ExtractCase{u"{a\\}b}", u"{", u"}", 1, u"a\\", 5},
        ExtractCase{u"a=\\\"'x\"'", u"=", u"\"'", 1, u"\\", 5}));

TEST(ExtractBetween, FindsEveryMemberOfAnAnswer) {
    const std::u16string answer =
        u"{\"content\":\"<b>\uACF5\uC9C0<\\/b>\",\"update\":\"\",\"option\":\"-5 "
        u"--dns-addr 1.1.1.1\",\"mtu\":\"200\"}";
    EXPECT_EQ(ExtractBetween(answer, u"\"content\":\"", u"\""), u"<b>\uACF5\uC9C0<\\/b>");
    EXPECT_EQ(ExtractBetween(answer, u"\"update\":\"", u"\""), u"");
    EXPECT_EQ(ExtractBetween(answer, u"\"option\":\"", u"\""), u"-5 --dns-addr 1.1.1.1");
    EXPECT_EQ(ExtractBetween(answer, u"\"mtu\":\"", u"\""), u"200");
    EXPECT_EQ(ExtractBetween(answer, u"\"missing\":\"", u"\""), u"");
}

TEST(ExtractBetweenAt, WalksSuccessiveValuesFromTheReturnedPosition) {
    const std::u16string text = u"<a><b><c>";
    int32_t position = 1;
    std::vector<std::u16string> values;
    for (std::u16string value = ExtractBetweenAt(text, u"<", u">", position); position != 0;
         value = ExtractBetweenAt(text, u"<", u">", position))
        values.push_back(value);
    EXPECT_EQ(values, (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

struct UnescapeCase {
    std::u16string value;
    std::u16string text;
};

class UnescapeJSONTest : public testing::TestWithParam<UnescapeCase> {};

TEST_P(UnescapeJSONTest, DecodesEscapes) {
    EXPECT_EQ(norr::UnescapeJSON(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, UnescapeJSONTest,
    testing::Values(
        UnescapeCase{u"", u""}, UnescapeCase{u"plain \uD55C\uAE00", u"plain \uD55C\uAE00"},
        UnescapeCase{u"a\\\\b", u"a\\b"}, UnescapeCase{u"\\\"\\'\\/\\\\", u"\"'/\\"},
        UnescapeCase{u"\\b\\f\\n\\r\\t", u"\b\f\n\r\t"},
        // Unknown escapes, capitals among them, drop both units.
        UnescapeCase{u"a\\xb", u"ab"}, UnescapeCase{u"\\N\\U0041\\B", u"0041"},
        UnescapeCase{u"ab\\", u"ab"}, UnescapeCase{u"\\u00e9\\u00E9x", u"\u00E9\u00E9x"},
        UnescapeCase{u"\\uD83D\\uDE00", u"\U0001F600"}, UnescapeCase{u"\\uDC00z", u"\xDC00z"},
        UnescapeCase{u"a\\u0000b", u"a\0b"s}, UnescapeCase{u"x\\u41", u"xA"},
        UnescapeCase{u"\\u7", u"\a"}, UnescapeCase{u"\\\\u0041", u"\\u0041"}));

TEST(UnescapeJSON, MalformedUnicodeEscapesNameTheTakenDigits) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"\\uZZZZ", "'$ZZZZ' is not a valid integer value"},
        {u"ab\\u", "'$' is not a valid integer value"},
        {u"ok\\u12G4 and more", "'$12G4' is not a valid integer value"},
        {u"\\u 12", "'$ 12' is not a valid integer value"},
        {u"\\u\uD55C\uAE00", "'$\xED\x95\x9C\xEA\xB8\x80' is not a valid integer value"},
    };
    for (const auto& [value, message] : cases) {
        SCOPED_TRACE(message);
        try {
            norr::UnescapeJSON(value);
            ADD_FAILURE() << "no EConvertError";
        } catch (const norr::EConvertError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

} // namespace
