#pragma once

#include <string>
#include <string_view>

namespace norr {

struct DecodedText {
    std::u16string text;
    std::u16string charSet; // the charset settled on, as THTTP stores it
};

// The text of a response body, chosen between EUC-KR and UTF-8 by the declared charset
// (or `fallbackCharSet` when none is declared), a UTF-8 test of the first 4000 characters
// and the charset names written in them; the later sign wins.
DecodedText DecodeResponseText(std::string_view body, std::u16string_view declaredCharSet,
                               std::u16string_view fallbackCharSet);

} // namespace norr
