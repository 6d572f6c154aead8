/*
 * Prepares both answers once per load, so that a request only has to choose between two finished
 * strings. The notice is read and checked first, then the same values are built into JSON twice,
 * with and without the update address. Faults in a value are rethrown as configuration errors, the
 * kind callers already get from the notice.
 */
#include "served_answers.h"

#include "init_answer.h"
#include "utf8_check.h"

#include <fstream>
#include <iterator>

std::string ReadNotice(const std::filesystem::path& file) {
    if (file.empty())
        return {};
    // A folder would read as an empty notice, a FIFO or device without end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw EServerConfig(file.string() + ": the notice is not a regular file");
    std::ifstream in(file, std::ios::binary);
    std::string notice(std::istreambuf_iterator<char>(in), {});
    // The size on disk is compared with what was read, so a read that broke off is refused instead
    // of served as a shorter notice.
    const auto size = std::filesystem::file_size(file, error);
    if (!in.is_open() || error || notice.size() != size)
        throw EServerConfig("cannot read the notice file " + file.string());
    RequireUTF8(notice, file.string());
    while (!notice.empty() && (notice.back() == '\n' || notice.back() == '\r'))
        notice.pop_back();
    return notice;
}

bool TServedAnswers::Offers(const std::optional<std::string_view>& userVersion) const {
    // Without an update address no client is offered one; without a latest version the header is
    // not looked at.
    return hasUpdate && (!latest || OffersUpdate(userVersion, *latest));
}

TServedAnswers LoadServedAnswers(const TServerConfig& config) {
    TInitValues values{ReadNotice(config.notice), config.update, config.option, config.mtu};
    TServedAnswers answers;
    try {
        answers.offer = BuildInitAnswer(values);
        // The first answer is already built, so clearing this one value makes the second differ
        // only there.
        values.update.clear();
        answers.current = BuildInitAnswer(values);
    } catch (const EUnservableValue& error) {
        throw EServerConfig(error.what());
    }
    answers.hasUpdate = !config.update.empty();
    if (!config.latest.empty())
        answers.latest = ParseVersion(config.latest);
    return answers;
}
