/*
 * Tests the conversion between UTF-16 text and the bytes of a numbered code page. One table checks
 * both directions for text that survives the round trip. The other tests cover input that does
 * not: characters a page lacks, broken bytes, malformed UTF-8 and unknown page numbers.
 */
#include "norr/codepage.h"
#include "norr/errors.h"

#include <gtest/gtest.h>

namespace {

using norr::DecodeCodePage;
using norr::DecodeUTF8;
using norr::EncodeCodePage;

struct RoundTrip {
    int32_t codePage;
    std::u16string text;
    std::string bytes;
};

class CodePageRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, EncodesAndDecodesBack) {
    const RoundTrip& c = GetParam();
    EXPECT_EQ(EncodeCodePage(c.text, c.codePage), c.bytes);
    EXPECT_EQ(DecodeCodePage(c.bytes, c.codePage), c.text);
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageRoundTrip,
                         testing::Values(RoundTrip{51949, u"한글 abc", "\xC7\xD1\xB1\xDB abc"},
                                         RoundTrip{949, u"한글", "\xC7\xD1\xB1\xDB"},
                                         // Beyond EUC-KR: the Unified Hangul Code syllables of 949.
                                         RoundTrip{949, u"뷁", "\x94\xEE"},
                                         RoundTrip{65001, u"뷁😀", "\xEB\xB7\x81\xF0\x9F\x98\x80"},
                                         RoundTrip{1252, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
                                         RoundTrip{949, u"", ""}));

TEST(CodePage, UnrepresentableCharactersBecomeTheDefaultCharacter) {
    // 뷁 exists in 949 but not in 51949, so only here does it become a question mark.
    EXPECT_EQ(EncodeCodePage(u"a뷁b", 51949), "a?b");
    EXPECT_EQ(EncodeCodePage(u"\u0E01", 949), "?");
    // A lone surrogate has no UTF-8 form; EF BF BD is U+FFFD.
    EXPECT_EQ(EncodeCodePage(u"x\xD800y", 65001), "x\xEF\xBF\xBDy");
}

TEST(CodePage, LenientDecodingReplacesBrokenBytes) {
    // C7 opens a two-byte character whose second byte is missing.
    EXPECT_EQ(DecodeCodePage("a\xC7", 51949), u"a\xFFFD");
    // Two bad bytes may give one replacement or two; the checks only ask for at least one and that
    // the b after them survives.
    EXPECT_EQ(DecodeCodePage("\xFF\xFF"
                             "b",
                             51949)
                  .back(),
              u'b');
    EXPECT_NE(DecodeCodePage("\xFF\xFF"
                             "b",
                             51949)
                  .find(u'\xFFFD'),
              std::u16string::npos);
}

TEST(CodePage, StrictUTF8RejectsEveryMalformedForm) {
    // The byte order mark is not stripped; it comes back as U+FEFF.
    EXPECT_EQ(DecodeUTF8("\xEF\xBB\xBF"
                         "a"),
              u"\xFEFF"
              u"a");
    // C0 80 and E0 80 80 are overlong forms of U+0000, ED A0 80 is the surrogate D800, and F4 90
    // 80 80 is 110000, one past the last code point. The others are cut short or hold a byte that
    // cannot stand there.
    for (const char* bad : {"\xC3", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xFF", "a\x80", "\xF0\x9F\x98"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DecodeUTF8(bad), norr::Exception);
    }
}

TEST(CodePage, UnknownCodePagesThrow) {
    EXPECT_THROW(EncodeCodePage(u"a", 12345), norr::Exception);
    // Windows takes 0 for the ANSI code page; here it is refused like an unknown number.
    EXPECT_THROW(DecodeCodePage("a", 0), norr::Exception);
}

// Windows reports its own ANSI code page; the Windows tests run under Wine as on a Korean
// machine, where it is 949 as well.
TEST(CodePage, AnsiCodePageIsKorean) {
    EXPECT_EQ(norr::AnsiCodePage(), 949);
}

} // namespace
