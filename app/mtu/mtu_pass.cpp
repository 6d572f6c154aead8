#include "mtu/mtu_pass.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Virtual, wireless and tethered adapters keep their MTU. Tried in this order.
constexpr std::array<std::u16string_view, 7> ExclusionWords = {
    u"vmware", u"bluetooth", u"virtual", u"usb", u"wireless", u"sharing", u"mobile"};

// Only A to Z are lowered, so the test is case-blind for ASCII letters alone.
std::u16string LowerASCII(std::u16string_view text) {
    std::u16string lowered(text);
    for (char16_t& unit : lowered) {
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit - u'A' + u'a');
    }
    return lowered;
}

bool Qualifies(std::u16string_view name) {
    const std::u16string lowered = LowerASCII(name);
    return std::none_of(ExclusionWords.begin(), ExclusionWords.end(),
                        [&](auto word) { return lowered.find(word) != std::u16string::npos; });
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
