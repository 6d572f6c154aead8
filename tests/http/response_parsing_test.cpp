/*
 * Checks, without a server, how the charset is taken from a Content-Type, how a Set-Cookie line is
 * split, and how gzip data is inflated. The gzip tests compress their own data with test::Gzip and
 * inflate it whole, shortened or altered.
 */
#include "gzip_data.h"
#include "norr/errors.h"
#include "norr/gzip.h"
#include "norr/http_response.h"

#include <gtest/gtest.h>

namespace {

struct CharSetCase {
    std::u16string contentType;
    std::u16string charSet;
};

class ContentCharSetTest : public testing::TestWithParam<CharSetCase> {};

TEST_P(ContentCharSetTest, IsTheUnquotedParameter) {
    EXPECT_EQ(norr::ContentCharSetOf(GetParam().contentType), GetParam().charSet);
}

// The name matches in any case and blanks around name and value go, so `CHARSET = EUC-KR ` gives
// `EUC-KR`. A quote without a partner stays, and an empty result means that no charset was found.
INSTANTIATE_TEST_SUITE_P(
    ContentTypes, ContentCharSetTest,
    testing::Values(CharSetCase{u"text/html; charset=utf-8", u"utf-8"},
                    CharSetCase{u"text/html;CHARSET = EUC-KR ", u"EUC-KR"},
                    CharSetCase{u"text/html; charset=\"euc-kr\"", u"euc-kr"},
                    CharSetCase{u"text/html; charset='utf-8'", u"utf-8"},
                    // Single quotes come off first, then double ones.
                    CharSetCase{u"text/html; charset='\"x\"'", u"x"},
                    CharSetCase{u"text/html; charset=\"'x'\"", u"'x'"},
                    CharSetCase{u"text/html; charset=\"", u"\""},
                    CharSetCase{u"text/html; q=1; charset=utf-8; charset=euc-kr", u"utf-8"},
                    // The first piece that starts with "charset" decides, even when it fails.
                    CharSetCase{u"text/html; charsets=x", u"x"},
                    CharSetCase{u"text/html; charset=a=b; charset=utf-8", u""},
                    CharSetCase{u"text/html; charset", u""},
                    CharSetCase{u"text/html; name=charset", u""}, CharSetCase{u"text/html", u""},
                    CharSetCase{u"", u""}));

TEST(SetCookie, GivesNameAndValueWithoutAttributes) {
    // Only the first `=` splits name from value, so the second one stays in the value.
    norr::HTTPCookie cookie = norr::CookieOfSetCookie(u" sid = a=b ; Path=/; HttpOnly");
    EXPECT_EQ(cookie.name, u"sid");
    EXPECT_EQ(cookie.value, u"a=b");
}

TEST(Gzip, InflatesBeyondOneBuffer) {
    std::string data;
    // The numbers change from step to step, so a lost or repeated stretch would show in the
    // comparison.
    for (int i = 0; data.size() < 300000; ++i)
        data += std::to_string(i * 7919) + ",";
    std::string inflated = norr::InflateGzip(test::Gzip(data));
    // Stops on a wrong size before the long strings are compared and printed.
    ASSERT_EQ(inflated.size(), data.size());
    EXPECT_EQ(inflated, data);
}

TEST(Gzip, CorruptOrCutShortThrows) {
    std::string compressed = test::Gzip(std::string(1000, 'a'));
    // Gzip data ends in a four-byte checksum and a four-byte length; this cuts off the length.
    EXPECT_THROW(norr::InflateGzip(compressed.substr(0, compressed.size() - 4)), norr::Exception);
    // The fixed gzip header alone takes ten bytes, so no compressed data is left.
    EXPECT_THROW(norr::InflateGzip(compressed.substr(0, 10)), norr::Exception);
    std::string badChecksum = compressed;
    // The checksum lies from size() - 8 to size() - 5, so this changes its third byte and leaves
    // the data and the length alone.
    badChecksum[badChecksum.size() - 6] ^= 0x55;
    EXPECT_THROW(norr::InflateGzip(badChecksum), norr::Exception);
    EXPECT_THROW(norr::InflateGzip("\x1F\x8B garbage"), norr::Exception);
}

} // namespace
