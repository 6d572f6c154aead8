#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where each configuration server answers the start-up exchange, in order of preference:
// `setting` holds their base addresses separated by blanks (spaces or tabs).
std::vector<std::u16string> InitAnswerAddresses(std::u16string_view setting);
