#include "norr/http_decode.h"

#include "norr/ascii.h"
#include "norr/codepage.h"
#include "norr/errors.h"
#include "norr/utf8_detection.h"

namespace norr {
namespace {

constexpr size_t SampleLength = 4000;
// An EUC-KR character takes at most two bytes, so this many bytes hold the whole sample.
constexpr size_t SampleBytes = 2 * SampleLength;

const std::u16string_view FallbackLine =
    u"No mapping for the Unicode character exists in the target multi-byte code page";

// The first characters of the EUC-KR decoding, from as few bytes as can hold them.
std::u16string EucKrSample(std::string_view body) {
    std::u16string sample = DecodeCodePage(body.substr(0, SampleBytes), CodePageEUCKR);
    if (sample.size() > SampleLength)
        sample.resize(SampleLength);
    return sample;
}

// The charset that the markers in the sample name, the earlier one winning; empty for none.
std::u16string_view CharSetOfMarkers(std::u16string_view sample) {
    std::u16string upper = AsciiUpperCase(sample);
    size_t eucKr = upper.find(u"EUC-KR");
    size_t utf8 = upper.find(u"UTF-8");
    if (eucKr == std::u16string::npos && utf8 == std::u16string::npos)
        return {};
    return utf8 < eucKr ? u"UTF-8" : u"EUC-KR";
}

std::u16string DecodeUTF8OrFallback(std::string_view body) {
    try {
        return DecodeUTF8(body);
    } catch (const Exception&) {
        return std::u16string(FallbackLine) + u"\r\n\r\n" + DecodeCodePage(body, AnsiCodePage());
    }
}

} // namespace

DecodedText DecodeResponseText(std::string_view body, std::u16string_view declaredCharSet,
                               std::u16string_view fallbackCharSet) {
    std::u16string charSet =
        declaredCharSet.empty() ? std::u16string(fallbackCharSet) : AsciiUpperCase(declaredCharSet);
    std::u16string sample = EucKrSample(body);
    if (IsUTF8Text(sample))
        charSet = u"UTF-8";
    if (std::u16string_view marked = CharSetOfMarkers(sample); !marked.empty())
        charSet = marked;

    // The whole body is decoded once, in the charset settled on.
    if (charSet == u"UTF-8")
        return {DecodeUTF8OrFallback(body), std::move(charSet)};
    return {DecodeCodePage(body, CodePageEUCKR), std::move(charSet)};
}

} // namespace norr
