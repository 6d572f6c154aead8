#include "startup/server_info.h"

#include "norr/markers.h"
#include "norr/str_to_int.h"
#include "opener/shell_addresses.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::u16string_view Keys[] = {u"content", u"update", u"option", u"mtu"};

std::u16string LeftMarker(std::u16string_view key) {
    // Appended, not prefixed: MinGW's GCC 12 warns falsely (-Wrestrict) on a literal + string.
    std::u16string marker = u"\"";
    marker += key;
    return marker + u"\":\"";
}

std::u16string Value(const std::u16string& answer, std::u16string_view key) {
    return norr::ExtractBetween(answer, LeftMarker(key), u"\"");
}

} // namespace

bool IsServerAnswer(const std::u16string& text) {
    return std::any_of(std::begin(Keys), std::end(Keys), [&](std::u16string_view key) {
        int32_t position = 1;
        norr::ExtractBetweenAt(text, LeftMarker(key), u"\"", position);
        return position != 0;
    });
}

void LoadServerInfo(const std::u16string& servers, const TServerInfoSeams& seams,
                    const TServerInfoTarget& target) {
    const auto answer = seams.request(servers);
    if (!IsServerAnswer(answer)) {
        target.setNotice(NoAnswerNotice);
        return;
    }

    target.setNotice(norr::UnescapeJSON(Value(answer, u"content")));

    const auto update = norr::UnescapeJSON(Value(answer, u"update"));
    if (IsWebAddress(update) && seams.askYesNo(target.caption(), UpdateQuestion)) {
        seams.openAddress(update);
        seams.exitProcess(0);
        return;
    }

    target.setOption(norr::UnescapeJSON(Value(answer, u"option")));
    target.setMTU(norr::StrToIntDef(Value(answer, u"mtu"), DefaultMTU));
}
