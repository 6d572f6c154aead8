#include "mtu/mtu_pass.h"

#include "norr/ascii.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Virtual, wireless and tethered adapters keep their MTU, whatever the case of the word's
// ASCII letters in the name. Tried in this order.
constexpr std::array<std::u16string_view, 7> ExclusionWords = {
    u"vmware", u"bluetooth", u"virtual", u"usb", u"wireless", u"sharing", u"mobile"};

bool Qualifies(std::u16string_view name) {
    return std::none_of(ExclusionWords.begin(), ExclusionWords.end(), [&](auto word) {
        return norr::FindAsciiCaseBlind(name, word) != std::u16string_view::npos;
    });
}

} // namespace

void RunMTUPass(int32_t MTU, AdapterListing& listing, HiddenRunner& runner,
                const MTUCommandBuilder& commandFor) noexcept {
    try {
        while (const std::optional<Adapter> adapter = listing.Next()) {
            if (!Qualifies(adapter->Name))
                continue;
            const HiddenCommand command = commandFor(adapter->InterfaceIndex, MTU);
            runner.RunHiddenAndWait(command.Program, command.Parameters);
        }
    } catch (...) {
        // The pass reports nothing: adapters already changed keep their MTU, the rest theirs.
    }
}
