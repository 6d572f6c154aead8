// veilgate-server: answers GET /api.init.php over HTTPS with the start-up information.
#include "check.h"
#include "nginx_export.h"
#include "serve.h"

#include <iostream>
#include <optional>
#include <string_view>

namespace {

constexpr int ExitUsage = 2;

int Usage() {
    std::cerr << "usage: veilgate-server CONFIG [key=value ...]\n"
                 "       veilgate-server --check CONFIG [key=value ...] [--preview FILE.png]\n"
                 "       veilgate-server --export DIR CONFIG\n";
    return ExitUsage;
}

int Export(const std::filesystem::path& folder, const std::filesystem::path& file) {
    try {
        // Export takes no settings from the command line, so the empty overrides leave the
        // configuration file as the one source.
        const auto config = LoadServerConfig(file, {});
        // The answers are loaded while the arguments are evaluated, so a configuration or answer
        // that throws does so before ExportStaticAnswers writes anything.
        ExportStaticAnswers(config, LoadServedAnswers(config), folder);
        std::cout << "exported to " << folder.string() << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "veilgate-server: " << error.what() << "\n";
        return ExitUsage;
    }
}

// --check CONFIG, then settings and a preview in any order.
int CheckCommand(const std::vector<std::string_view>& arguments) {
    // Element 0 is "--check" itself and element 1 the configuration, which is why the loop below
    // starts at 2.
    if (arguments.size() < 2)
        return Usage();
    std::vector<std::string> overrides;
    std::optional<std::filesystem::path> preview;
    for (size_t i = 2; i < arguments.size(); ++i) {
        // A "--preview" that comes last or a second time fails this test, and its leading dashes
        // fail the next one too, so it ends in the usage text.
        if (arguments[i] == "--preview" && i + 1 < arguments.size() && !preview)
            preview = arguments[++i];
        else if (!arguments[i].starts_with("--") && arguments[i].find('=') != std::string::npos)
            overrides.emplace_back(arguments[i]);
        else
            return Usage();
    }
    return Check(arguments[1], overrides, preview);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return Usage();
    if (arguments[0] == "--check")
        return CheckCommand(arguments);
    if (arguments[0] == "--export")
        return arguments.size() == 3 ? Export(arguments[1], arguments[2]) : Usage();
    if (arguments[0].starts_with("--"))
        return Usage();
    // At least one argument is certain here, so argv + 2 is at most argv + argc, and with no
    // settings the range is empty.
    return Serve(arguments[0], std::vector<std::string>(argv + 2, argv + argc));
}
