#include "mtu/hidden_run.h"
#include "norr/cmdline.h"
#include "norr/codepage.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// The spawn attributes and file actions, released on every way out.
class SpawnSettings {
public:
    SpawnSettings() {
        FAttributesReady = posix_spawnattr_init(&FAttributes) == 0;
        FActionsReady = posix_spawn_file_actions_init(&FActions) == 0;
    }
    ~SpawnSettings() {
        if (FAttributesReady)
            posix_spawnattr_destroy(&FAttributes);
        if (FActionsReady)
            posix_spawn_file_actions_destroy(&FActions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // A session of its own (no terminal), the standard streams on /dev/null, and no other
    // descriptor of ours inherited.
    bool PrepareHidden() {
        return FAttributesReady && FActionsReady &&
               posix_spawnattr_setflags(&FAttributes, POSIX_SPAWN_SETSID) == 0 &&
               posix_spawn_file_actions_addopen(&FActions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&FActions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&FActions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_addclosefrom_np(&FActions, 3) == 0;
    }

    const posix_spawnattr_t* Attributes() const { return &FAttributes; }
    const posix_spawn_file_actions_t* Actions() const { return &FActions; }

private:
    posix_spawnattr_t FAttributes{};
    posix_spawn_file_actions_t FActions{};
    bool FAttributesReady = false;
    bool FActionsReady = false;
};

std::string UTF8(std::u16string_view text) {
    return norr::EncodeCodePage(text, norr::CodePageUTF8);
}

// The program followed by its parameters as separate arguments. The splitter reads its first
// token as a program name, which takes no escapes, so a placeholder stands in that place.
std::vector<std::string> ArgumentVector(std::u16string_view program,
                                        std::u16string_view parameters) {
    std::u16string line = u"_ ";
    line += parameters;
    const std::vector<std::u16string> split = norr::SplitCommandLine(line);
    std::vector<std::string> arguments{UTF8(program)};
    for (size_t i = 1; i < split.size(); ++i)
        arguments.push_back(UTF8(split[i]));
    return arguments;
}

void WaitForEnd(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
}

} // namespace

void RunHiddenAndWait(std::u16string_view program, std::u16string_view parameters) noexcept {
    try {
        std::vector<std::string> arguments = ArgumentVector(program, parameters);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        SpawnSettings settings;
        if (!settings.PrepareHidden())
            return;
        pid_t child = 0;
        // posix_spawn, not posix_spawnp: the program is run as named, without a PATH search.
        if (posix_spawn(&child, argv[0], settings.Actions(), settings.Attributes(), argv.data(),
                        environ) != 0)
            return;
        WaitForEnd(child);
    } catch (...) {
        // Reports nothing, like a program that cannot start.
    }
}
