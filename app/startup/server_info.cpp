#include "startup/server_info.h"

#include "norr/strings.h"
#include "startup/str_to_int.h"

namespace {

std::u16string Value(const std::u16string& answer, std::u16string_view key) {
    return norr::ExtractBetween(answer, u"\"" + std::u16string(key) + u"\":\"", u"\"");
}

bool StartsWithCaseBlind(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? text[i] - u'A' + u'a' : text[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Only web addresses go to the shell: any other scheme could start a local program.
bool IsWebAddress(std::u16string_view address) {
    return StartsWithCaseBlind(address, u"http://") || StartsWithCaseBlind(address, u"https://");
}

} // namespace

void LoadServerInfo(const std::u16string& url, const TServerInfoSeams& seams,
                    TServerInfoFields fields) {
    const auto answer = seams.request(url);
    if (answer.empty()) {
        seams.setNotice(NoAnswerNotice);
        return;
    }

    seams.setNotice(norr::UnescapeJSON(Value(answer, u"content")));

    const auto update = norr::UnescapeJSON(Value(answer, u"update"));
    if (IsWebAddress(update) && seams.askYesNo(seams.caption(), UpdateQuestion)) {
        seams.openAddress(update);
        seams.exitProcess(0);
        return;
    }

    fields.option = norr::UnescapeJSON(Value(answer, u"option"));
    fields.mtu = StrToIntDef(Value(answer, u"mtu"), DefaultMTU);
}
