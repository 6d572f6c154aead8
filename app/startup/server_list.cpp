/*
 * Splits the setting at blanks and appends InitAnswerPath to each piece, keeping order and
 * duplicates; a setting of blanks alone gives an empty list.
 */
#include "startup/server_list.h"

#include "startup/server_info.h"

std::vector<std::u16string> InitAnswerAddresses(std::u16string_view setting) {
    constexpr std::u16string_view blanks = u" \t";
    std::vector<std::u16string> addresses;
    for (size_t start = setting.find_first_not_of(blanks); start != std::u16string_view::npos;
         start = setting.find_first_not_of(blanks, start)) {
        // No blank follows the last address, so npos is cut to the setting's size.
        const size_t end = std::min(setting.find_first_of(blanks, start), setting.size());
        addresses.push_back(std::u16string(setting.substr(start, end - start)) + InitAnswerPath);
        start = end;
    }
    return addresses;
}
