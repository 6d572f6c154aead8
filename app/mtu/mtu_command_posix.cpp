#include "mtu/argument_quote.h"
#include "mtu/decimal_text.h"
#include "mtu/mtu_command.h"
#include "norr/codepage.h"

#include <array>
#include <charconv>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program runs with full rights, so `ip` comes from the system's own folders only:
// never from PATH or the current folder.
constexpr std::array<const char*, 4> IPLocations = {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip",
                                                    "/bin/ip"};

std::u16string IPProgram() {
    for (const char* location : IPLocations) {
        struct stat info {};
        if (stat(location, &info) == 0 && S_ISREG(info.st_mode) && access(location, X_OK) == 0)
            return norr::DecodeCodePage(location, norr::CodePageUTF8);
    }
    // Nothing to start: the run fails at once, as it does for a missing tool elsewhere.
    return {};
}

// The interface's name now; empty when the text names no interface, so that `ip` rejects
// the command the way netsh rejects an absent index.
std::u16string InterfaceName(std::u16string_view indexText) {
    const std::string digits = norr::EncodeCodePage(indexText, norr::CodePageUTF8);
    unsigned int index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return {};
    char name[IF_NAMESIZE] = {};
    if (if_indextoname(index, name) == nullptr)
        return {};
    return norr::DecodeCodePage(name, norr::CodePageUTF8);
}

} // namespace

HiddenCommand SystemMTUCommand(std::u16string_view interfaceIndex, int32_t MTU) {
    std::u16string parameters = u"link set dev ";
    parameters += QuoteArgument(InterfaceName(interfaceIndex));
    parameters += u" mtu ";
    parameters += DecimalText(MTU);
    return {IPProgram(), parameters};
}
