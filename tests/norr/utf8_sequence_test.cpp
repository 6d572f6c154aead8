#include "norr/utf8_sequence.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The boundaries of each lead byte's second byte, and sequences cut short or broken.
TEST(UTF8SequenceLength, MeasuresTheWellFormedSequenceAtTheStart) {
    const struct {
        std::string bytes;
        size_t length;
    } cases[] = {
        {"", 0},
        {"a\xC3", 1},
        {"\x7F", 1},
        {"\x80", 0},
        {"\xBF", 0},
        {"\xC1\xBF", 0},
        {"\xC2\x80", 2},
        {"\xDF\xBF\xBF", 2},
        {"\xC3\x41", 0},
        {"\xC3", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xE0\xA0\x80", 3},
        {"\xEA\xB0\x80", 3},
        {"\xEA\xB0", 0},
        {"\xEA\xB0\x41", 0},
        {"\xED\x9F\xBF", 3},
        {"\xED\xA0\x80", 0},
        {"\xEF\xBF\xBF", 3},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xF0\x90\x80\x80", 4},
        {"\xF3\xBF\xBF\xBF", 4},
        {"\xF3\x80\x80", 0},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(norr::UTF8SequenceLength(c.bytes), c.length) << testing::PrintToString(c.bytes);
}

} // namespace
