// The two percent-encoders and the UTF-8 tests on one fuzzed text.
#include "code_units.h"
#include "fuzz_check.h"
#include "norr/codepage.h"
#include "norr/percent_encoding.h"
#include "norr/utf8_detection.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sstream>

namespace {

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Whether every '%' starts an escape and every other unit passes `kept`.
template <typename Kept> bool IsPercentEncoded(std::u16string_view text, Kept kept) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2]))
                return false;
            i += 2;
        } else if (!kept(text[i])) {
            return false;
        }
    }
    return true;
}

// The form encoder writes printable ASCII alone.
bool IsFormCharacter(char16_t c) {
    return c > 0x20 && c < 0x7F;
}

// The code-page encoder escapes its reserved characters and the bytes above 0x80; control
// bytes pass as they are.
bool PassesCodePageEncoding(char16_t c) {
    return c <= 0x80 &&
           std::u16string_view(u" .=`!@#$%^&*(){}_+|\\/?:\"'").find(c) == std::u16string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool asUnits = input.ConsumeBool();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    // Either readable UTF-8, or pairs of bytes as code units so that lone surrogates occur.
    const std::u16string text =
        asUnits ? CodeUnits(bytes) : norr::DecodeCodePage(bytes, norr::CodePageUTF8);

    Require(IsPercentEncoded(norr::URLEncodeUTF8(text), IsFormCharacter));
    for (const int32_t codePage : {norr::CodePageKorean, norr::CodePageEUCKR})
        Require(IsPercentEncoded(norr::URLEncodeCodePage(text, codePage), PassesCodePageEncoding));
    // In UTF-8 the code-page encoder is the form encoder.
    Require(norr::URLEncodeCodePage(text, norr::CodePageUTF8) == norr::URLEncodeUTF8(text));

    norr::IsUTF8Text(text);
    std::istringstream stream(bytes);
    norr::IsUTF8Stream(stream);
    return 0;
}
