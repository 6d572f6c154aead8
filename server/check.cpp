#include "check.h"

#include "notice_preview.h"
#include "served_answers.h"
#include "tls_context.h"

#include <iostream>

namespace {

constexpr int ExitBadConfig = 2;

std::string UpdateSummary(const TServerConfig& config) {
    if (config.update.empty())
        return "no update is offered";
    if (config.latest.empty())
        return "every client is offered the update";
    return "clients below " + config.latest + " are offered the update";
}

} // namespace

int Check(const std::filesystem::path& file, const std::optional<std::filesystem::path>& preview) {
    try {
        const auto config = LoadServerConfig(file, {});
        LoadServedAnswers(config);
        LoadTlsContext(config, ReadTlsFiles(config));
        if (preview)
            SaveNoticePreview(ReadNotice(config.notice), *preview);
        std::cout << file.string() << ": ok; " << UpdateSummary(config) << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "veilgate-server: " << error.what() << "\n";
        return ExitBadConfig;
    }
}
