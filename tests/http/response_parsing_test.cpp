#include "norr/errors.h"
#include "norr/gzip.h"
#include "norr/http_response.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

struct CharSetCase {
    std::u16string contentType;
    std::u16string charSet;
};

class ContentCharSetTest : public testing::TestWithParam<CharSetCase> {};

TEST_P(ContentCharSetTest, IsTheUnquotedParameter) {
    EXPECT_EQ(norr::ContentCharSetOf(GetParam().contentType), GetParam().charSet);
}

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
    norr::HTTPCookie cookie = norr::CookieOfSetCookie(u" sid = a=b ; Path=/; HttpOnly");
    EXPECT_EQ(cookie.name, u"sid");
    EXPECT_EQ(cookie.value, u"a=b");
}

std::string Gzip(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string compressed(deflateBound(&stream, data.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return compressed;
}

TEST(Gzip, InflatesBeyondOneBuffer) {
    std::string data;
    for (int i = 0; data.size() < 300000; ++i)
        data += std::to_string(i * 7919) + ",";
    std::string inflated = norr::InflateGzip(Gzip(data));
    ASSERT_EQ(inflated.size(), data.size());
    EXPECT_EQ(inflated, data);
}

TEST(Gzip, CorruptOrCutShortThrows) {
    std::string compressed = Gzip(std::string(1000, 'a'));
    EXPECT_THROW(norr::InflateGzip(compressed.substr(0, compressed.size() - 4)), norr::Exception);
    EXPECT_THROW(norr::InflateGzip(compressed.substr(0, 10)), norr::Exception);
    std::string badChecksum = compressed;
    badChecksum[badChecksum.size() - 6] ^= 0x55;
    EXPECT_THROW(norr::InflateGzip(badChecksum), norr::Exception);
    EXPECT_THROW(norr::InflateGzip("\x1F\x8B garbage"), norr::Exception);
}

} // namespace
