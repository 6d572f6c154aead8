// veilgate-server: answers GET /api.init.php over HTTPS with the start-up information.
#include "check.h"
#include "nginx_export.h"
#include "serve.h"

#include <iostream>
#include <string_view>

namespace {

constexpr int ExitUsage = 2;

int Usage() {
    std::cerr << "usage: veilgate-server CONFIG [key=value ...]\n"
                 "       veilgate-server --check CONFIG [--preview FILE.png]\n"
                 "       veilgate-server --export DIR CONFIG\n";
    return ExitUsage;
}

// Loads the file without overrides and builds both answers before the export starts, so a fault in
// the configuration or the notice leaves the exported files as they were. A standard exception
// becomes a message on standard error and the same exit code as wrong usage.
int Export(const std::filesystem::path& folder, const std::filesystem::path& file) {
    try {
        const auto config = LoadServerConfig(file, {});
        ExportStaticAnswers(config, LoadServedAnswers(config), folder);
        std::cout << "exported to " << folder.string() << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "veilgate-server: " << error.what() << "\n";
        return ExitUsage;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return Usage();
    if (arguments[0] == "--check") {
        if (arguments.size() == 2)
            return Check(arguments[1], std::nullopt);
        if (arguments.size() == 4 && arguments[2] == "--preview")
            return Check(arguments[1], std::filesystem::path(arguments[3]));
        return Usage();
    }
    if (arguments[0] == "--export")
        return arguments.size() == 3 ? Export(arguments[1], arguments[2]) : Usage();
    // Neither known option matched, so a mistyped one ends here instead of being taken for the
    // name of a configuration file.
    if (arguments[0].starts_with("--"))
        return Usage();
    // Whatever follows the file name is passed on as overrides, unexamined here; with the file
    // name alone the list is empty.
    return Serve(arguments[0], std::vector<std::string>(argv + 2, argv + argc));
}
