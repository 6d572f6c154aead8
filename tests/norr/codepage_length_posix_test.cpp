// Texts longer than the conversions count in 32 bits are refused, not cut short. The text is
// a mapping of zero pages that nothing touches while the length is refused.
#include "norr/codepage.h"
#include "norr/errors.h"

#include <functional>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/mman.h>

namespace {

class HugeZeroText {
public:
    explicit HugeZeroText(size_t bytes) : FSize(bytes) {
        FData = mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    ~HugeZeroText() {
        if (FData != MAP_FAILED)
            munmap(FData, FSize);
    }
    bool Mapped() const { return FData != MAP_FAILED; }
    std::string_view Bytes(size_t count) const { return {static_cast<const char*>(FData), count}; }
    std::u16string_view Units(size_t count) const {
        return {static_cast<const char16_t*>(FData), count};
    }

private:
    size_t FSize;
    void* FData;
};

void ExpectRefused(const std::function<void()>& convert) {
    try {
        convert();
        ADD_FAILURE() << "converted";
    } catch (const norr::Exception& refused) {
        EXPECT_STREQ(refused.what(), "Text too long for a code page conversion");
    }
}

TEST(CodePage, TextsBeyondThirtyTwoBitLengthsAreRefused) {
    constexpr size_t TooLong = size_t{1} << 31;
    HugeZeroText zeros(TooLong * sizeof(char16_t));
    ASSERT_TRUE(zeros.Mapped());
    ExpectRefused([&] { norr::DecodeCodePage(zeros.Bytes(TooLong), norr::CodePageEUCKR); });
    ExpectRefused([&] { norr::DecodeUTF8(zeros.Bytes(TooLong)); });
    ExpectRefused([&] { norr::EncodeCodePage(zeros.Units(TooLong), norr::CodePageKorean); });
}

} // namespace
