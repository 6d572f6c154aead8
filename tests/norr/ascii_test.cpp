#include "norr/ascii.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Only A to Z and a to z have a case: accented, Greek and full-width letters never match
// their other case, and the characters next to the letters in ASCII are not letters.
TEST(AsciiCaseBlind, FoldsTheAsciiLettersAlone) {
    EXPECT_EQ(norr::AsciiUpperCase(u"charset=utf-8 é ß ｗ `{@["), u"CHARSET=UTF-8 é ß ｗ `{@[");
    EXPECT_TRUE(norr::EqualsAsciiCaseBlind(u"Content-TYPE", u"content-type"));
    EXPECT_FALSE(norr::EqualsAsciiCaseBlind(u"é", u"É"));
    EXPECT_FALSE(norr::EqualsAsciiCaseBlind(u"ｗ", u"Ｗ"));
    EXPECT_FALSE(norr::EqualsAsciiCaseBlind(u"@", u"`"));
    EXPECT_FALSE(norr::EqualsAsciiCaseBlind(u"abc", u"ab"));
    EXPECT_TRUE(norr::StartsWithAsciiCaseBlind(u"HTTPS://host", u"https://"));
    EXPECT_FALSE(norr::StartsWithAsciiCaseBlind(u"http", u"https://"));
}

TEST(AsciiCaseBlind, FindsAndReplacesEveryOccurrenceWhateverItsCase) {
    struct Case {
        std::u16string text, needle;
        size_t from, found;
    };
    const Case cases[] = {
        {u"a<br>b<BR>", u"<Br>", 0, 1},
        {u"a<br>b<BR>", u"<Br>", 2, 6},
        {u"a<br>b<BR>", u"<Br>", 7, std::u16string::npos},
        {u"ab", u"abc", 0, std::u16string::npos},
        {u"anything", u"", 0, std::u16string::npos},
        {u"Intel VIRTUAL Adapter", u"virtual", 0, 6},
        {u"Ｖirtual", u"virtual", 0, std::u16string::npos},
        {u"short", u"t", 9, std::u16string::npos},
    };
    for (const Case& c : cases)
        EXPECT_EQ(norr::FindAsciiCaseBlind(c.text, c.needle, c.from), c.found)
            << std::string(c.text.begin(), c.text.end());

    EXPECT_EQ(norr::ReplaceAllAsciiCaseBlind(u"x<br>y<BR><bR>", u"<BR>", u"\n"), u"x\ny\n\n");
    EXPECT_EQ(norr::ReplaceAllAsciiCaseBlind(u"&LT;&lt;", u"&lt;", u"<"), u"<<");
    // The replacement is not searched again.
    EXPECT_EQ(norr::ReplaceAllAsciiCaseBlind(u"aa", u"a", u"AA"), u"AAAA");
    EXPECT_EQ(norr::ReplaceAllAsciiCaseBlind(u"text", u"", u"x"), u"text");
}

TEST(AsciiCaseBlind, TrimsBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(norr::TrimBlanks(u" \t\r\n value \x01"), u"value");
    EXPECT_EQ(norr::TrimBlanks(u"\u00a0value\u3000"), u"\u00a0value\u3000");
    EXPECT_EQ(norr::TrimBlanks(u"  "), u"");
}

} // namespace
