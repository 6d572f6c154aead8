// The marker search and JSON unescaping that read the start-up answer, on one fuzzed text
// with fuzzed markers.
#include "fuzz_check.h"
#include "norr/codepage.h"
#include "norr/errors.h"
#include "norr/markers.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string left = input.ConsumeRandomLengthString(16);
    const std::string right = input.ConsumeRandomLengthString(4);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    // Read as UTF-8 so that seeds stay readable; \u escapes reach every unit value.
    const std::u16string text = norr::DecodeCodePage(rest, norr::CodePageUTF8);
    const std::u16string leftMarker(left.begin(), left.end());
    const std::u16string rightMarker(right.begin(), right.end());

    const std::u16string found = norr::ExtractBetween(text, leftMarker, rightMarker);
    Require(found.size() <= text.size());

    // Walking the text from marker to marker always moves on; an empty left marker ignores
    // the position, so there is nothing to walk.
    int32_t position = 1;
    while (!leftMarker.empty() && position > 0) {
        const int32_t from = position;
        norr::ExtractBetweenAt(text, leftMarker, rightMarker, position);
        Require(position == 0 || position > from);
    }

    try {
        // An escape never decodes to more units than it is written with.
        Require(norr::UnescapeJSON(text).size() <= text.size());
    } catch (const norr::EConvertError&) {
    }
    return 0;
}
