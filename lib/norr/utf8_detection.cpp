#include "norr/utf8_detection.h"

#include "norr/codepage.h"
#include "norr/errors.h"
#include "norr/utf8_sequence.h"

#include <algorithm>
#include <string>

namespace norr {
namespace {

constexpr size_t SniffLimit = 0x4000;

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Decided by a byte-order mark or by the first byte above 7F alone: true when it starts a
// well-formed sequence that no further continuation byte follows.
bool LooksLikeUTF8(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) <= 0x7F)
            continue;
        const size_t length = UTF8SequenceLength(bytes.substr(i));
        const size_t after = i + length;
        return length != 0 && (after == bytes.size() || !IsContinuationByte(bytes[after]));
    }
    return false;
}

} // namespace

bool IsUTF8Stream(std::istream& stream) {
    // A stream that has reached its end may still tell and move its position.
    stream.clear(stream.rdstate() & ~std::ios::eofbit);
    const std::istream::pos_type position = stream.tellg();
    if (position == std::istream::pos_type(-1))
        throw Exception("The stream cannot tell its position");
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type size = stream.tellg();
    stream.seekg(position);
    if (size == std::istream::pos_type(-1) || !stream)
        throw Exception("The stream cannot tell its size");
    const auto available = static_cast<std::streamoff>(size - position);
    if (available <= 0)
        return false;

    std::string bytes(std::min(static_cast<size_t>(available), SniffLimit), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<size_t>(stream.gcount()) != bytes.size())
        throw Exception("Stream read error");
    stream.seekg(0);
    return LooksLikeUTF8(bytes);
}

bool IsUTF8Text(std::u16string_view text) {
    const std::string bytes = EncodeCodePage(text, AnsiCodePage());
    return LooksLikeUTF8(std::string_view(bytes).substr(0, SniffLimit));
}

} // namespace norr
