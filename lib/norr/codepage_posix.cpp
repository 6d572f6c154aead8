// Code pages over ICU converters.
#include "norr/codepage.h"
#include "norr/errors.h"

#include <climits>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

namespace norr {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

std::string IcuNameOf(int32_t codePage) {
    switch (codePage) {
    case CodePageEUCKR:
        return "EUC-KR";
    case CodePageKorean:
        return "windows-949-2000";
    case CodePageUTF8:
        return "UTF-8";
    default:
        // ICU knows the Windows pages under their "windows-N" aliases (1250-1258, 874, ...).
        return "windows-" + std::to_string(codePage);
    }
}

Converter OpenConverter(int32_t codePage) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(IcuNameOf(codePage).c_str(), &status));
    // ICU falls back to a default converter for names it does not know; only an exact
    // alias hit (or an ambiguity warning) counts as the code page being available.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING ||
        status == U_USING_FALLBACK_WARNING)
        throw Exception("Code page " + std::to_string(codePage) + " is not available");
    return converter;
}

// ICU counts in 32 bits; a longer text is refused rather than cut short.
int32_t Length(size_t size) {
    if (size > static_cast<size_t>(INT32_MAX))
        throw Exception("Text too long for a code page conversion");
    return static_cast<int32_t>(size);
}

// ICU's own substitution writes U+001A where a page's substitution byte is SUB; the rule
// here is U+FFFD for every byte sequence that forms no character.
void SubstituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*,
                                    int32_t, UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR)
        return;
    static const UChar replacement = 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

} // namespace

std::u16string DecodeCodePage(std::string_view bytes, int32_t codePage) {
    Converter converter = OpenConverter(codePage);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), SubstituteReplacementCharacter, nullptr, nullptr, nullptr,
                        &status);
    // Every byte yields at most one UTF-16 code unit in these converters; the room for
    // two, +1, is for safety.
    const int32_t byteCount = Length(bytes.size());
    std::u16string text(static_cast<size_t>(Length(bytes.size() * 2 + 1)), u'\0');
    status = U_ZERO_ERROR;
    int32_t length =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                      static_cast<int32_t>(text.size()), bytes.data(), byteCount, &status);
    if (U_FAILURE(status))
        throw Exception(std::string("Code page conversion failed: ") + u_errorName(status));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::u16string DecodeUTF8(std::string_view bytes) {
    const int32_t byteCount = Length(bytes.size());
    std::u16string text(bytes.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // A substitution character of -1 makes every ill-formed sequence an error.
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(text.data()), byteCount, &length, bytes.data(),
                         byteCount, -1, nullptr, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw Exception("No mapping for the Unicode character exists in the target multi-byte "
                        "code page");
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string EncodeCodePage(std::u16string_view text, int32_t codePage) {
    Converter converter = OpenConverter(codePage);
    UErrorCode status = U_ZERO_ERROR;
    if (codePage != CodePageUTF8)
        ucnv_setSubstChars(converter.get(), "?", 1, &status);
    status = U_ZERO_ERROR;
    const int32_t unitCount = Length(text.size());
    // ICU's UCNV_GET_MAX_BYTES_FOR_STRING, counted without its 32-bit overflow.
    const size_t room = (text.size() + 10) * ucnv_getMaxCharSize(converter.get());
    std::string bytes(static_cast<size_t>(Length(room)), '\0');
    int32_t length =
        ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        reinterpret_cast<const UChar*>(text.data()), unitCount, &status);
    if (U_FAILURE(status))
        throw Exception(std::string("Code page conversion failed: ") + u_errorName(status));
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}

int32_t AnsiCodePage() {
    return CodePageKorean;
}

} // namespace norr
