#include "norr/codepage.h"
#include "norr/errors.h"
#include "norr/utf8_detection.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

struct SniffCase {
    std::string bytes;
    bool utf8;
};

class IsUTF8StreamTest : public testing::TestWithParam<SniffCase> {};

TEST_P(IsUTF8StreamTest, DecidesByTheFirstByteAbove7FAndRewinds) {
    std::istringstream stream(GetParam().bytes);
    EXPECT_EQ(norr::IsUTF8Stream(stream), GetParam().utf8);
    EXPECT_EQ(stream.tellg(), 0);
}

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
    EXPECT_EQ(atEnd.tellg(), 2);

    std::istringstream readToEnd("abc");
    std::string word;
    readToEnd >> word;
    EXPECT_FALSE(norr::IsUTF8Stream(readToEnd));
    EXPECT_EQ(readToEnd.tellg(), 3);
}

TEST(IsUTF8Stream, AFailedStreamThrows) {
    std::istringstream stream("\xC3\xA9");
    stream.setstate(std::ios::failbit);
    EXPECT_THROW(norr::IsUTF8Stream(stream), norr::Exception);
}

TEST(IsUTF8Text, SniffsTheAnsiBytesOfTheText) {
    // UTF-8 bytes read as code page 949 give Hangul whose 949 bytes are that UTF-8 again.
    const std::u16string misread = norr::DecodeCodePage("caf\xC3\xA9", norr::CodePageKorean);
    EXPECT_TRUE(norr::IsUTF8Text(misread));
    EXPECT_FALSE(norr::IsUTF8Text(std::u16string(16384, u'a') + misread));
    EXPECT_FALSE(norr::IsUTF8Text(u""));
    EXPECT_FALSE(norr::IsUTF8Text(u"plain"));
    EXPECT_FALSE(norr::IsUTF8Text(u"\uD55C\uAE00"));
}

} // namespace
