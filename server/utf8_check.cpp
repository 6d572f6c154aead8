/*
 * Steps through text one UTF-8 sequence at a time; RequireUTF8 turns the offset found into an
 * EServerConfig.
 */
#include "utf8_check.h"

#include "norr/utf8_sequence.h"
#include "server_config.h"

std::optional<size_t> FindInvalidUTF8(std::string_view text) {
    for (size_t offset = 0; offset < text.size();) {
        const size_t length = norr::UTF8SequenceLength(text.substr(offset));
        // Must return here: adding a length of 0 would leave the offset where it is and loop
        // forever.
        if (length == 0)
            return offset;
        offset += length;
    }
    return std::nullopt;
}

void RequireUTF8(std::string_view text, const std::string& where) {
    if (const auto offset = FindInvalidUTF8(text))
        throw EServerConfig(where + ": not UTF-8 at byte offset " + std::to_string(*offset));
}
