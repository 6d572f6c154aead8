/*
 * Turns a loaded configuration into two answers built ahead of time, and picks between them by the
 * version a client sent.
 */
#include "served_answers.h"

#include "init_answer.h"
#include "regular_file.h"
#include "utf8_check.h"

std::string ReadNotice(const std::filesystem::path& file) {
    if (file.empty())
        return {};
    auto notice = ReadRegularFile(file, "notice");
    RequireUTF8(notice, file.string());
    // Strips the whole run, not just one ending: "text\r\n\n" becomes "text", and a notice of line
    // endings alone becomes empty.
    while (!notice.empty() && (notice.back() == '\n' || notice.back() == '\r'))
        notice.pop_back();
    return notice;
}

bool TServedAnswers::Offers(const std::optional<std::string_view>& userVersion) const {
    return hasUpdate && (!latest || OffersUpdate(userVersion, *latest));
}

TServedAnswers LoadServedAnswers(const TServerConfig& config) {
    TInitValues values{ReadNotice(config.notice), config.update, config.option, config.mtu};
    TServedAnswers answers;
    try {
        answers.offer = BuildInitAnswer(values);
        values.update.clear();
        answers.current = BuildInitAnswer(values);
    } catch (const EUnservableValue& error) {
        // Rethrown as a configuration error, so a caller catches one type for either fault.
        throw EServerConfig(error.what());
    }
    answers.hasUpdate = !config.update.empty();
    if (!config.latest.empty())
        answers.latest = ParseVersion(config.latest);
    return answers;
}
