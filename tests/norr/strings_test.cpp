/*
 * Tests the text helpers that cut values out between markers, undo JSON escapes, percent-encode
 * text and sniff bytes for UTF-8. Tables of input and expected result feed the parameterised
 * tests; plain tests beside them cover repeated calls, exceptions and the state a stream is left
 * in. Positions in the extraction tests count from 1 in UTF-16 units, and 0 afterwards means
 * nothing was found. Rows with a NUL inside need the s literal, because a plain one would be cut
 * at the NUL when it becomes a string.
 */
#include "norr/codepage.h"
#include "norr/errors.h"
#include "norr/strings.h"

#include <gtest/gtest.h>
#include <sstream>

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
    // 0 means no match. This is what tells a value that was found empty from a failed search, as
    // both return empty text.
    int32_t positionOut;
};

class ExtractBetweenAtTest : public testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractBetweenAtTest, ReturnsTheValueAndMovesThePosition) {
    const ExtractCase& c = GetParam();
    // The call rewrites its position argument, and the test parameter is const, so a copy is
    // passed.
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
    // The answer is searched by markers and not parsed as JSON, so values come back with their
    // escapes: <\/b> keeps its backslash.
    const std::u16string answer =
        u"{\"content\":\"<b>\uACF5\uC9C0<\\/b>\",\"update\":\"\",\"option\":\"-5 "
        u"--dns-addr 1.1.1.1\",\"mtu\":\"200\"}";
    EXPECT_EQ(ExtractBetween(answer, u"\"content\":\"", u"\""), u"<b>\uACF5\uC9C0<\\/b>");
    EXPECT_EQ(ExtractBetween(answer, u"\"update\":\"", u"\""), u"");
    EXPECT_EQ(ExtractBetween(answer, u"\"option\":\"", u"\""), u"-5 --dns-addr 1.1.1.1");
    EXPECT_EQ(ExtractBetween(answer, u"\"mtu\":\"", u"\""), u"200");
    // Without a position, a missing member looks the same as an empty one such as update.
    EXPECT_EQ(ExtractBetween(answer, u"\"missing\":\"", u"\""), u"");
}

TEST(ExtractBetweenAt, WalksSuccessiveValuesFromTheReturnedPosition) {
    const std::u16string text = u"<a><b><c>";
    int32_t position = 1;
    std::vector<std::u16string> values;
    // The position runs 1, 4, 7, 10 and then 0, because a search from 10 in a text of 9 units
    // finds nothing. The loop tests the position and not the value, so an empty value between
    // markers would not end the walk.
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

struct EncodeCase {
    std::u16string text;
    std::u16string encoded;
};

class URLEncodeUTF8Test : public testing::TestWithParam<EncodeCase> {};

TEST_P(URLEncodeUTF8Test, EncodesFormStyle) {
    EXPECT_EQ(norr::URLEncodeUTF8(GetParam().text), GetParam().encoded);
}

// A space becomes +, so a real plus has to be written %2B to stay distinct. Letters, digits and
// !$'()*-.@_ pass unchanged; other characters, ~ among them, are written as their UTF-8 bytes, so
// U+D55C with the bytes ED 95 9C gives %ED%95%9C.
INSTANTIATE_TEST_SUITE_P(
    Texts, URLEncodeUTF8Test,
    testing::Values(
        EncodeCase{u"", u""}, EncodeCase{u"a b", u"a+b"},
        EncodeCase{u"\uD55C\uAE00", u"%ED%95%9C%EA%B8%80"}, EncodeCase{u"a-b~c", u"a-b%7Ec"},
        EncodeCase{u"50%", u"50%25"}, EncodeCase{u"(1)*!", u"(1)*!"},
        EncodeCase{u"AZaz09!$'()*-.@_", u"AZaz09!$'()*-.@_"},
        EncodeCase{u"\"#&+,/:;<=>?[\\]^`{|}", u"%22%23%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%"
                                              u"60%7B%7C%7D"},
        EncodeCase{u"\t\r\n\x7F", u"%09%0D%0A%7F"}, EncodeCase{u"\u00E9\u0080", u"%C3%A9%C2%80"},
        EncodeCase{u"\uFFFF", u"%EF%BF%BF"},
        // Surrogate pairs are one character; a lone surrogate is U+FFFD.
        EncodeCase{u"\U0001F600", u"%F0%9F%98%80"}, EncodeCase{u"\U0010FFFF", u"%F4%8F%BF%BF"},
        EncodeCase{u"\xD800", u"%EF%BF%BD"}, EncodeCase{u"\xDC00x", u"%EF%BF%BDx"},
        EncodeCase{u"\xD83D-", u"%EF%BF%BD-"}, EncodeCase{u"\xDE00\xD83D", u"%EF%BF%BD%EF%BF%BD"},
        // Encoding stops at the first NUL.
        EncodeCase{u"ab\0c d"s, u"ab"}));

struct CodePageCase {
    int32_t codePage;
    std::u16string text;
    std::u16string encoded;
};

class URLEncodeCodePageTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(URLEncodeCodePageTest, EscapesReservedAndHighBytes) {
    const CodePageCase& c = GetParam();
    EXPECT_EQ(norr::URLEncodeCodePage(c.text, c.codePage), c.encoded);
}

// The rules differ from the UTF-8 encoding above: a space is %20, and ( ) * ! . _ @ $ and ' are
// escaped, while ~ , ; < > [ ] and control characters pass. The text is converted to the page
// first, and its bytes are then escaped. So U+BDC1 is %94%EE in 949, but in 51949 it has already
// become a question mark and gives %3F.
INSTANTIATE_TEST_SUITE_P(
    Pages, URLEncodeCodePageTest,
    testing::Values(CodePageCase{949, u"", u""}, CodePageCase{949, u"a b", u"a%20b"},
                    CodePageCase{949, u"\uD55C\uAE00", u"%C7%D1%B1%DB"},
                    CodePageCase{949, u"x=1", u"x%3D1"}, CodePageCase{949, u"a-b~c", u"a-b~c"},
                    CodePageCase{949, u"(1)*!", u"%281%29%2A%21"},
                    CodePageCase{
                        949, u" .=`!@#$%^&*(){}_+|\\/?:\"'",
                        u"%20%2E%3D%60%21%40%23%24%25%5E%26%2A%28%29%7B%7D%5F%2B%7C%5C%2F%3F%3A%22%"
                        u"27"},
                    CodePageCase{949, u"-~,;<>[]\t\x7F\0z"s, u"-~,;<>[]\t\x7F\0z"s},
                    // The Unified Hangul Code extension of 949, and the default character "?".
                    CodePageCase{949, u"\uBDC1", u"%94%EE"}, CodePageCase{949, u"\u0E01", u"%3F"},
                    CodePageCase{51949, u"\uBDC1", u"%3F"},
                    // Byte 0x80 passes as the character U+0080; only 0x81 and above are escaped.
                    CodePageCase{1252, u"\u20AC\u00E9\u0081", u"\u0080%E9%81"}));

// With page 65001 the other set of rules applies: the space in these texts must become + and not
// %20, and the lone surrogate %EF%BF%BD.
TEST(URLEncodeCodePage, Utf8PageIsTheFormStyleEncoding) {
    for (std::u16string text : {u""s, u"a b~c=1"s, u"\uD55C\uAE00 \U0001F600"s, u"\xD800"s}) {
        EXPECT_EQ(norr::URLEncodeCodePage(text, 65001), norr::URLEncodeUTF8(text));
    }
}

TEST(URLEncodeCodePage, UnknownCodePageThrows) {
    EXPECT_THROW(norr::URLEncodeCodePage(u"a", 12345), norr::Exception);
    // The page number is checked even when there is nothing to encode.
    EXPECT_THROW(norr::URLEncodeCodePage(u"", 0), norr::Exception);
}

struct SniffCase {
    std::string bytes;
    bool utf8;
};

class IsUTF8StreamTest : public testing::TestWithParam<SniffCase> {};

TEST_P(IsUTF8StreamTest, DecidesByTheFirstByteAbove7FAndRewinds) {
    std::istringstream stream(GetParam().bytes);
    EXPECT_EQ(norr::IsUTF8Stream(stream), GetParam().utf8);
    // tellg returns -1 on a failed stream, so 0 also shows that running into the end while
    // sniffing left no error behind.
    EXPECT_EQ(stream.tellg(), 0);
}

// A byte order mark decides at once, even with broken bytes behind it. Otherwise the first byte
// above 7F must open a well-formed sequence: after E0 the second byte starts at A0, after ED it
// ends at 9F, after F0 it starts at 90 and after F4 it ends at 8F. A further continuation byte
// right behind the sequence spoils it, so C3 A9 80 is refused while C3 A9 C3 passes. Pure ASCII
// gives false, as nothing in it speaks for UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Bytes, IsUTF8StreamTest,
    testing::Values(SniffCase{"\xEF\xBB\xBF", true}, SniffCase{"\xEF\xBB\xBF\xFF\x80", true},
                    SniffCase{"\xEF\xBB", false}, SniffCase{"plain ascii", false},
                    SniffCase{"\xC3\xA9", true}, SniffCase{"ab\xC3\xA9", true},
                    SniffCase{"\xC3\xA9\x80", false}, SniffCase{"\xC3\x41", false},
                    SniffCase{"\xC3", false}, SniffCase{"\xC0\x80", false},
                    SniffCase{"\xC1\xBF", false}, SniffCase{"\xDF\xBF", true},
                    SniffCase{"\xE0\x80\x80", false}, SniffCase{"\xE0\xA0\x80", true},
                    SniffCase{"\xE0", false}, SniffCase{"\xE0\xA0", false},
                    SniffCase{"\xEA\xB0\x80", true}, SniffCase{"\xEA\xB0", false},
                    SniffCase{"\xEA\xB0\x80\x80", false}, SniffCase{"\xED\xA0\x80", false},
                    SniffCase{"\xED\x9F\xBF", true}, SniffCase{"\xEF\xBF\xBF", true},
                    SniffCase{"\xF0\x90\x80\x80", true}, SniffCase{"\xF0\x8F\xBF\xBF", false},
                    SniffCase{"\xF1\x80\x80\x80", true}, SniffCase{"\xF1\x80\x80\x80\x80", false},
                    SniffCase{"\xF3\x80\x80", false}, SniffCase{"\xF4\x8F\xBF\xBF", true},
                    SniffCase{"\xF4\x90\x80\x80", false}, SniffCase{"\xF5\x80\x80\x80", false},
                    SniffCase{"\xFF", false}, SniffCase{"\x80\xC3\xA9", false},
                    // Only the first sequence counts: what follows it is never looked at.
                    SniffCase{"\xC3\xA9\xFF\xFE", true}, SniffCase{"\xC3\xA9\xC3", true}));

TEST(IsUTF8Stream, LooksAtMost16384BytesFromThePosition) {
    const std::string sequence = "\xC3\xA9";
    // The sequence has two bytes, so 16382 letters before it fill the limit exactly. With 16383
    // letters only C3 is still inside, and half a sequence counts as broken. The last row starts
    // at 10: the limit counts from there, and the ten stray bytes before it are not seen.
    const struct {
        std::string bytes;
        std::streamoff position;
        bool utf8;
    } cases[] = {
        {std::string(16384, 'a') + sequence, 0, false},
        {std::string(16383, 'a') + sequence, 0, false}, // cut off by the limit
        {std::string(16382, 'a') + sequence, 0, true},
        {"\x80" + sequence, 1, true},
        {std::string(10, '\x80') + std::string(16382, 'a') + sequence, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        std::istringstream stream(c.bytes);
        stream.seekg(c.position);
        EXPECT_EQ(norr::IsUTF8Stream(stream), c.utf8);
        // The stream goes back to its beginning and not to the position it was handed over at, so
        // a caller that sniffs midway has to seek again.
        EXPECT_EQ(stream.tellg(), 0);
    }
}

TEST(IsUTF8Stream, NothingToReadKeepsThePosition) {
    std::istringstream empty;
    EXPECT_FALSE(norr::IsUTF8Stream(empty));
    EXPECT_EQ(empty.tellg(), 0);

    std::istringstream atEnd("\xC3\xA9");
    atEnd.seekg(2);
    EXPECT_FALSE(norr::IsUTF8Stream(atEnd));
    // With nothing left to read there is no rewind: the position stays 2.
    EXPECT_EQ(atEnd.tellg(), 2);

    std::istringstream readToEnd("abc");
    std::string word;
    // Extracting the word runs into the end and sets eofbit. That is not a failed stream, so the
    // call must return false and not throw; tellg gives 3 only if the flag has been cleared, since
    // it fails while eofbit is set.
    readToEnd >> word;
    EXPECT_FALSE(norr::IsUTF8Stream(readToEnd));
    EXPECT_EQ(readToEnd.tellg(), 3);
}

TEST(IsUTF8Stream, AFailedStreamThrows) {
    std::istringstream stream("\xC3\xA9");
    // The bytes are good UTF-8, but a stream that has already failed must be reported and not
    // answered with false.
    stream.setstate(std::ios::failbit);
    EXPECT_THROW(norr::IsUTF8Stream(stream), norr::Exception);
}

TEST(IsUTF8Text, SniffsTheAnsiBytesOfTheText) {
    // UTF-8 bytes read as code page 949 give Hangul whose 949 bytes are that UTF-8 again.
    const std::u16string misread = norr::DecodeCodePage("caf\xC3\xA9", norr::CodePageKorean);
    EXPECT_TRUE(norr::IsUTF8Text(misread));
    // The 16384 letters use up the limit before the misread part begins.
    EXPECT_FALSE(norr::IsUTF8Text(std::u16string(16384, u'a') + misread));
    EXPECT_FALSE(norr::IsUTF8Text(u""));
    EXPECT_FALSE(norr::IsUTF8Text(u"plain"));
    // As UTF-8 this text would pass, but its bytes in page 949 are C7 D1 B1 DB, and D1 cannot
    // continue a sequence opened by C7.
    EXPECT_FALSE(norr::IsUTF8Text(u"\uD55C\uAE00"));
}

} // namespace
