#include "check.h"

#include "notice_preview.h"
#include "served_answers.h"
#include "tls_context.h"

#include <cstdio>
#include <iostream>

namespace {

constexpr int ExitBadConfig = 2;

std::string UpdateSummary(const TServerConfig& config) {
    if (config.update.empty())
        return "no update is offered";
    if (config.latest.empty())
        return "every client is offered the update";
    return "clients below " + config.latest +
           ", and those that name no version or a malformed one, are offered the update";
}

// A value quoted, as it would reach the program: the characters that a terminal would act on
// (control characters, the quote and the backslash) escaped as in JSON, the rest as it is.
std::string Quoted(const std::string& value) {
    std::string shown = "\"";
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        const bool c1 =
            c == 0xC2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) < 0xA0;
        char escape[8];
        if (c == '"' || c == '\\') {
            shown += '\\';
            shown += static_cast<char>(c);
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7F || c1) {
            const unsigned code = c1 ? static_cast<unsigned char>(value[++i]) : c;
            std::snprintf(escape, sizeof escape, "\\u%04x", code);
            shown += escape;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown + "\"";
}

} // namespace

int Check(const std::filesystem::path& file, const std::vector<std::string>& overrides,
          const std::optional<std::filesystem::path>& preview) {
    try {
        const auto config = LoadServerConfig(file, overrides);
        LoadServedAnswers(config);
        LoadTlsContext(config, ReadTlsFiles(config));
        const auto notice = ReadNotice(config.notice);
        if (preview)
            SaveNoticePreview(notice, *preview);
        std::cout << file.string() << ": ok\n"
                  << "content: " << Quoted(notice) << "\n"
                  << "update: " << Quoted(config.update) << " (" << UpdateSummary(config) << ")\n"
                  << "option: " << Quoted(config.option) << "\n"
                  << "mtu: " << Quoted(config.mtu) << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "veilgate-server: " << error.what() << "\n";
        return ExitBadConfig;
    }
}
