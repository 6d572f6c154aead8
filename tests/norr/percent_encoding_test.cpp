#include "norr/codepage.h"
#include "norr/errors.h"
#include "norr/percent_encoding.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

struct EncodeCase {
    std::u16string text;
    std::u16string encoded;
};

class URLEncodeUTF8Test : public testing::TestWithParam<EncodeCase> {};

TEST_P(URLEncodeUTF8Test, EncodesFormStyle) {
    EXPECT_EQ(norr::URLEncodeUTF8(GetParam().text), GetParam().encoded);
}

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

TEST(URLEncodeCodePage, Utf8PageIsTheFormStyleEncoding) {
    for (std::u16string text : {u""s, u"a b~c=1"s, u"\uD55C\uAE00 \U0001F600"s, u"\xD800"s}) {
        EXPECT_EQ(norr::URLEncodeCodePage(text, 65001), norr::URLEncodeUTF8(text));
    }
}

TEST(URLEncodeCodePage, UnknownCodePageThrows) {
    EXPECT_THROW(norr::URLEncodeCodePage(u"a", 12345), norr::Exception);
    EXPECT_THROW(norr::URLEncodeCodePage(u"", 0), norr::Exception);
}

} // namespace
