// Answers far longer than any real one fail like a broken transfer instead of taking the
// program's memory: status -1 and a message, never an exception out of Get.
#include "gzip_data.h"
#include "http_test_server.h"
#include "norr/gzip.h"
#include "norr/http.h"
#include "norr/http_response.h"

#include <gtest/gtest.h>

namespace {

using test::Server;

struct SizeCase {
    const char* name;
    size_t bodySize;
    std::string contentEncoding;
    int32_t statusCode;
    std::u16string message; // the answer of a refused one
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class AnswerSize : public testing::TestWithParam<SizeCase> {};

TEST_P(AnswerSize, UpToTheLimitArrivesAndBeyondItFails) {
    const SizeCase& c = GetParam();
    const std::string text(c.bodySize, 'a');
    Server().Serve({.body = c.contentEncoding.empty() ? text : test::Gzip(text),
                    .contentType = "text/plain",
                    .contentEncoding = c.contentEncoding});
    norr::THTTP http;
    const std::u16string answer = http.Get(Server().Url("/canned"));
    // Sizes before contents: a 16 MiB answer is no message to print.
    ASSERT_EQ(http.StatusCode(), c.statusCode);
    if (c.statusCode == 200)
        EXPECT_EQ(answer.size(), text.size());
    else
        EXPECT_EQ(answer, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, AnswerSize,
    testing::Values(SizeCase{"body at the limit", norr::MaxBodySize, "", 200, u""},
                    SizeCase{"body past the limit", norr::MaxBodySize + 1, "", -1,
                             u"The response body is larger than 16 MiB"},
                    SizeCase{"gzip at the limit", norr::MaxInflatedSize, "gzip", 200, u""},
                    // a small body on the wire, the size of a notice
                    SizeCase{"gzip past the limit", norr::MaxInflatedSize + 1, "gzip", -1,
                             u"The gzip content inflates to more than 16 MiB"}));

} // namespace
