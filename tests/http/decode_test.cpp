/*
 * Serves chosen bytes and headers through the canned route and checks the text and character set
 * the client ends with. The cases rank the signs: the earlier marker in the body's sample, then
 * the UTF-8 test, then the declared character set, then ContentCharSet. Later tests cover how a
 * stored character set affects following exchanges, and how gzip and other codings are treated.
 * Serve must come before the Get that fetches the response.
 */
#include "http_test_server.h"
#include "norr/codepage.h"
#include "norr/http.h"

#include <gtest/gtest.h>

namespace {

using test::CannedResponse;
using test::Server;

// The client puts this in front of the text when UTF-8 was chosen but the bytes are not valid
// UTF-8; the text after it is then the EUC-KR decoding.
const std::u16string Fallback =
    u"No mapping for the Unicode character exists in the target multi-byte code page\r\n\r\n";

// "한글" and "가" in EUC-KR.
const std::string HangulEucKr = "\xC7\xD1\xB1\xDB";
const std::string GaEucKr = "\xB0\xA1";

std::string Repeated(const std::string& piece, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::u16string Repeated(const std::u16string& piece, size_t count) {
    std::u16string text;
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

struct DecodeCase {
    const char* name;
    std::string body;
    std::string contentType;
    std::u16string contentCharSet; // before the exchange
    std::u16string text;
    // Differs from the decoding used in some cases: a declared iso-8859-1 is stored in capitals
    // while the bytes are read as EUC-KR.
    std::u16string settledCharSet;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ChoosesTheDecodingByTheStrongestSign) {
    const DecodeCase& c = GetParam();
    Server().Serve({.body = c.body, .contentType = c.contentType});
    norr::THTTP http;
    http.SetAllowCharSet(true);
    http.SetContentCharSet(c.contentCharSet);
    std::u16string text = http.Get(Server().Url("/canned"));
    EXPECT_EQ(http.StatusCode(), 200);
    // Lengths come first and end the test on a mismatch, so that two texts of about 4000
    // characters are not printed.
    ASSERT_EQ(text.size(), c.text.size());
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(http.ContentCharSet(), c.settledCharSet);
}

// The sample cases sit on either side of the limit: 3994 characters plus the six of EUC-KR end at
// 4000, while 3995 plus six end at 4001. In bytes the first marker would start at offset 7988, so
// the limit must count characters. The last argument turns each case's name into its test name,
// which googletest wants unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DecodeTest,
    testing::Values(
        DecodeCase{"emptyBodyKeepsTheDeclaredCharSet", "", "text/html; charset=iso-8859-1",
                   u"UTF-8", u"", u"ISO-8859-1"},
        DecodeCase{"emptyBodyKeepsContentCharSet", "", "text/html", u"EUC-KR", u"", u"EUC-KR"},
        DecodeCase{"utf8Undeclared", "<p>\xED\x95\x9C\xEA\xB8\x80</p>", "text/html", u"UTF-8",
                   u"<p>한글</p>", u"UTF-8"},
        DecodeCase{"eucKrDeclared", "<p>" + HangulEucKr + "</p>", "text/html; charset=euc-kr",
                   u"UTF-8", u"<p>한글</p>", u"EUC-KR"},
        DecodeCase{"quotedDeclaration", HangulEucKr, "text/html; Charset=\"EUC-KR\"", u"UTF-8",
                   u"한글", u"EUC-KR"},
        // The default ContentCharSet asks for UTF-8, which these bytes are not.
        DecodeCase{"eucKrUndeclared", "<p>" + HangulEucKr + "</p>", "text/html", u"UTF-8",
                   Fallback + u"<p>한글</p>", u"UTF-8"},
        DecodeCase{"utf8DeclaredButNotUtf8", HangulEucKr, "text/html; charset=UTF-8", u"EUC-KR",
                   Fallback + u"한글", u"UTF-8"},
        // The test looks at the sample's bytes in code page 949, where C3 A9 survives.
        DecodeCase{"utf8TestBeatsTheDeclaration", "caf\xC3\xA9!", "text/html; charset=euc-kr",
                   u"EUC-KR", u"caf\u00E9!", u"UTF-8"},
        DecodeCase{"utf8MarkerBeatsTheDeclaration", "<meta charset=utf-8>",
                   "text/html; charset=euc-kr", u"EUC-KR", u"<meta charset=utf-8>", u"UTF-8"},
        DecodeCase{"earlierEucKrMarkerWins", "euc-kr, not utf-8: " + HangulEucKr,
                   "text/html; charset=utf-8", u"UTF-8", u"euc-kr, not utf-8: 한글", u"EUC-KR"},
        DecodeCase{"earlierUtf8MarkerWins", "utf-8, not euc-kr", "text/html", u"EUC-KR",
                   u"utf-8, not euc-kr", u"UTF-8"},
        // The markers beat the UTF-8 test: these UTF-8 bytes are decoded as EUC-KR.
        DecodeCase{"eucKrMarkerBeatsTheUtf8Test", "EUC-KR caf\xC3\xA9!", "text/html", u"UTF-8",
                   norr::DecodeCodePage("EUC-KR caf\xC3\xA9!", norr::CodePageEUCKR), u"EUC-KR"},
        DecodeCase{"otherDeclaredCharSetKeepsEucKr", HangulEucKr, "text/html; charset=iso-8859-1",
                   u"UTF-8", u"한글", u"ISO-8859-1"},
        // Only the exact spelling "UTF-8" decodes as UTF-8.
        DecodeCase{"lowerCaseContentCharSetKeepsEucKr", HangulEucKr, "text/html", u"utf-8", u"한글",
                   u"utf-8"},
        DecodeCase{"byteOrderMarkIsKept",
                   "\xEF\xBB\xBF"
                   "abc",
                   "text/plain", u"UTF-8", u"\uFEFFabc", u"UTF-8"},
        // The sample is the first 4000 characters: a marker ending at the 4000th counts...
        DecodeCase{"markerInsideTheSample", Repeated(GaEucKr, 3994) + "EUC-KR" + HangulEucKr,
                   "text/html", u"UTF-8", Repeated(u"가", 3994) + u"EUC-KR한글", u"EUC-KR"},
        // ...one that ends after it does not.
        DecodeCase{"markerBeyondTheSample", Repeated(GaEucKr, 3995) + "EUC-KR" + HangulEucKr,
                   "text/html", u"UTF-8", Fallback + Repeated(u"가", 3995) + u"EUC-KR한글",
                   u"UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeCharSet, IsStoredOnlyWhenAllowedAndCarriesOn) {
    Server().Serve({.body = "plain", .contentType = "text/html; charset=euc-kr"});
    norr::THTTP http;
    http.Get(Server().Url("/canned"));
    // Storing is off by default, so the declared euc-kr leaves the initial UTF-8 in place.
    EXPECT_EQ(http.ContentCharSet(), u"UTF-8");

    http.SetAllowCharSet(true);
    http.Get(Server().Url("/canned"));
    EXPECT_EQ(http.ContentCharSet(), u"EUC-KR");

    // The next undeclared response starts from EUC-KR...
    Server().Serve({.body = HangulEucKr, .contentType = "text/html"});
    // With UTF-8 still stored, these bytes would give the Fallback text first, as in the
    // eucKrUndeclared case.
    EXPECT_EQ(http.Get(Server().Url("/canned")), u"한글");

    // ...and so does the form POST's value encoding.
    Server().Loopback().ForgetReceived();
    http.Get(Server().Url("/echo"), std::vector<std::u16string>{u"q=a b"});
    ASSERT_EQ(Server().Loopback().Received().size(), 1u);
    // The space inside the value is escaped as %20, not as a plus sign, and the = after the name
    // stays.
    EXPECT_EQ(Server().Loopback().Received()[0].body, "q=a%20b");
}

TEST(ContentCoding, GzipIsInflated) {
    norr::THTTP http;
    Server().Loopback().ForgetReceived();
    EXPECT_EQ(http.Get(Server().Url("/compressible")),
              norr::DecodeUTF8(std::string(test::CompressibleText)));
    EXPECT_EQ(Server().Loopback().Received().at(0).Header("Accept-Encoding"), "gzip, deflate");
}

class OtherContentCoding : public testing::TestWithParam<std::string> {};

// The body is not really compressed, so an attempt to inflate it could not give this text. GZIP
// shows that the coding's name is matched with its case.
TEST_P(OtherContentCoding, IsHandedOverAsItArrived) {
    Server().Serve(
        {.body = "as it arrived", .contentType = "text/plain", .contentEncoding = GetParam()});
    norr::THTTP http;
    EXPECT_EQ(http.Get(Server().Url("/canned")), u"as it arrived");
    EXPECT_EQ(http.StatusCode(), 200);
}

INSTANTIATE_TEST_SUITE_P(Codings, OtherContentCoding,
                         testing::Values("GZIP", "deflate", "x-gzip", "br"));

TEST(ContentCoding, CorruptGzipFailsButTheResponseCounts) {
    Server().Serve({"not gzip at all", "text/plain", "gzip", "fresh=1"});
    norr::THTTP http;
    std::u16string message = http.Get(Server().Url("/canned"));
    EXPECT_EQ(http.StatusCode(), -1);
    EXPECT_NE(message.find(u"gzip"), std::u16string::npos);
    // The cookie is listed although the status is -1: a failed inflation does not discard the
    // headers.
    EXPECT_EQ(http.GetCookie(), u"fresh=1;");
}

// No bytes at all is not a valid gzip stream, yet it must count as empty text and not as a corrupt
// body.
TEST(ContentCoding, EmptyGzipBodyIsEmptyText) {
    Server().Serve({.body = "", .contentType = "text/plain", .contentEncoding = "gzip"});
    norr::THTTP http;
    EXPECT_EQ(http.Get(Server().Url("/canned")), u"");
    EXPECT_EQ(http.StatusCode(), 200);
}

} // namespace
