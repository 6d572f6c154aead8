// The switch-off on the ends that pass no close guard, in a real child process ending that way.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Ending {
    const char* way;
    bool signalled; // ended by a signal (std::terminate aborts)
    int code;       // the exit code, or the signal
};

class EndSwitchOffTest : public testing::TestWithParam<Ending> {};

TEST_P(EndSwitchOffTest, SwitchesOffBeforeTheProcessEnds) {
    const auto record = std::filesystem::temp_directory_path() /
                        ("veilgate-end-" + std::to_string(getpid()) + "-" + GetParam().way);
    std::filesystem::remove(record);
    std::string host = END_SWITCH_OFF_HOST, way = GetParam().way, file = record.string();
    char* arguments[] = {host.data(), way.data(), file.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, host.c_str(), nullptr, nullptr, arguments, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    if (GetParam().signalled) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), GetParam().code);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), GetParam().code);
    }
    std::ifstream in(record);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(written.find("switched off\n"), std::string::npos) << GetParam().way;
    std::filesystem::remove(record);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndSwitchOffTest,
                         testing::Values(Ending{"exit", false, 1},
                                         Ending{"terminate", true, SIGABRT},
                                         Ending{"quit", false, 0}),
                         [](const auto& info) { return std::string(info.param.way); });

} // namespace
