// The address that root opens, as the desktop's opener (a recorder standing in for it) meets
// it: as which user, with which groups and environment, with which argument. The test user
// lives in copies of the password and group files that only this test's mount namespace sees.
#include "opener/open_as_session_user_posix.h"
#include "wait_until.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uid_t TestUser = 4243;
constexpr gid_t ExtraGroup = 4244;
constexpr char TestHome[] = "/home/veilgate-opener-test";
// Everything a shell would act on, and a blank: it must arrive as one argument, as it is.
constexpr char Address[] = "https://example.org/a b?x=1&y=$(id)`id`;|\"'";

// `file` with `lines` added, in place of it for this mount namespace only.
void ExtendForThisNamespace(const fs::path& file, const std::string& lines, const fs::path& copy) {
    std::ifstream original(file);
    std::ofstream(copy) << original.rdbuf() << lines;
    ASSERT_EQ(mount(copy.c_str(), file.c_str(), nullptr, MS_BIND, nullptr), 0);
}

std::vector<std::string> ReportLines(const fs::path& report) {
    std::vector<std::string> lines;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// For as long as it lives, this process's standard streams go to a root-only log and its working
// folder is a root-only one, as a root started from a service or a terminal may have them.
class TRootOnlyPlaces {
public:
    TRootOnlyPlaces(const fs::path& log, const fs::path& folder) : FFolder(fs::current_path()) {
        std::fflush(nullptr);
        const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        for (int stream = 0; stream <= 2; ++stream) {
            FSaved[stream] = dup(stream);
            dup2(file, stream);
        }
        close(file);
        fs::current_path(folder);
    }
    ~TRootOnlyPlaces() {
        fs::current_path(FFolder);
        for (int stream = 0; stream <= 2; ++stream) {
            dup2(FSaved[stream], stream);
            close(FSaved[stream]);
        }
    }
    TRootOnlyPlaces(const TRootOnlyPlaces&) = delete;
    TRootOnlyPlaces& operator=(const TRootOnlyPlaces&) = delete;

private:
    fs::path FFolder;
    int FSaved[3] = {-1, -1, -1};
};

class OpenAsSessionUserTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (geteuid() != 0)
            return;
        // A mount namespace of the test's own: the test user with its home, and a /run with that
        // user's runtime folder and session bus, exist nowhere else.
        ASSERT_EQ(unshare(CLONE_NEWNS), 0);
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        Work = fs::temp_directory_path() / ("veilgate-opener-" + std::to_string(getpid()));
        fs::create_directories(Work);
        ExtendForThisNamespace(
            "/etc/passwd", "veilgate-opener:x:4243:4243::" + std::string(TestHome) + ":/bin/sh\n",
            Work / "passwd");
        ExtendForThisNamespace("/etc/group",
                               "veilgate-opener:x:4243:\nveilgate-extra:x:4244:veilgate-opener\n",
                               Work / "group");
        ASSERT_EQ(mount("tmpfs", "/run", "tmpfs", 0, "mode=0755"), 0);
        const fs::path runtime = "/run/user/" + std::to_string(TestUser);
        fs::create_directories(runtime);
        ASSERT_EQ(chown(runtime.c_str(), TestUser, TestUser), 0);
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        MakeSocketFile(runtime / "bus");
        ASSERT_EQ(mount("tmpfs", "/home", "tmpfs", 0, "mode=0755"), 0);
        fs::create_directory(TestHome);
        ASSERT_EQ(chown(TestHome, TestUser, TestUser), 0);
        ASSERT_EQ(chmod(TestHome, 0700), 0);
        fs::create_directory(Work / "root-only");
        fs::permissions(Work / "root-only", fs::perms::owner_all);
        // The opener lives where the test user may run it and write its report.
        fs::permissions(Work, fs::perms::all);
        fs::copy_file(OPEN_RECORDER, Opener());
        fs::copy_file(OPEN_RECORDER, Work / "refused-opener");
    }

    static void TearDownTestSuite() {
        if (!Work.empty())
            fs::remove_all(Work);
    }

    static void MakeSocketFile(const fs::path& path);
    static fs::path Opener() { return Work / "xdg-open"; }

    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "root starts the opener as another user";
        for (const char* name : {"SUDO_UID", "SUDO_GID", "SUDO_USER", "PKEXEC_UID"})
            unsetenv(name);
        // The session root was given: its display, and root's own runtime folder and bus.
        setenv("DISPLAY", ":7", 1);
        setenv("XDG_RUNTIME_DIR", "/run/user/0", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus", 1);
        setenv("LD_PRELOAD", "/tmp/not-for-the-user.so", 1);
        fs::remove(Report());
    }

    void TearDown() override { unsetenv("LD_PRELOAD"); }

    static fs::path Report() { return Opener().string() + ".report"; }

    // The recorder's report, once it is there.
    static std::vector<std::string> AwaitReport() {
        WaitUntil([] { return fs::exists(Report()); }, 10s, 20ms);
        return ReportLines(Report());
    }

    // Opens the address from root's own streams and folder (TRootOnlyPlaces).
    static bool OpenFromRootOnlyPlaces(const fs::path& opener) {
        const TRootOnlyPlaces places(Work / "root-only.log", Work / "root-only");
        return OpenAsSessionUser(opener, Address);
    }

    static inline fs::path Work;
};

void OpenAsSessionUserTest::MakeSocketFile(const fs::path& path) {
    ASSERT_EQ(mknod(path.c_str(), S_IFSOCK | 0600, 0), 0);
    ASSERT_EQ(chown(path.c_str(), TestUser, TestUser), 0);
}

struct ElevationCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
};

class ThroughElevation : public OpenAsSessionUserTest,
                         public testing::WithParamInterface<ElevationCase> {};

TEST_P(ThroughElevation, OpensAsTheUserWithThatUsersSession) {
    for (const auto& [name, value] : GetParam().variables)
        setenv(name, value, 1);
    // A signal the program blocks stays the program's affair.
    sigset_t programs;
    sigemptyset(&programs);
    sigaddset(&programs, SIGUSR1);
    sigprocmask(SIG_BLOCK, &programs, nullptr);
    EXPECT_TRUE(OpenFromRootOnlyPlaces(Opener()));
    sigprocmask(SIG_UNBLOCK, &programs, nullptr);
    const std::vector<std::string> report = AwaitReport();
    ASSERT_FALSE(report.empty()) << "the opener did not run";
    EXPECT_TRUE(Has(report, "uid=4243"));
    EXPECT_TRUE(Has(report, "blocked=none"));
    EXPECT_TRUE(Has(report, "session=own"));
    // Nothing of root's: neither its log nor its folder.
    EXPECT_TRUE(Has(report, "fd0=/dev/null"));
    EXPECT_TRUE(Has(report, "fd1=/dev/null"));
    EXPECT_TRUE(Has(report, "fd2=/dev/null"));
    EXPECT_TRUE(Has(report, std::string("cwd=") + TestHome));
    EXPECT_TRUE(Has(report, "gid=4243"));
    EXPECT_TRUE(Has(report, "group=4243"));
    EXPECT_TRUE(Has(report, "group=" + std::to_string(ExtraGroup)));
    EXPECT_FALSE(Has(report, "group=0"));
    EXPECT_TRUE(Has(report, std::string("arg=") + Address));
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [](const std::string& line) { return line.starts_with("arg="); }),
              1);
    EXPECT_TRUE(Has(report, std::string("env=HOME=") + TestHome));
    EXPECT_TRUE(Has(report, "env=USER=veilgate-opener"));
    EXPECT_TRUE(Has(report, "env=LOGNAME=veilgate-opener"));
    EXPECT_TRUE(Has(report, "env=DISPLAY=:7"));
    EXPECT_TRUE(Has(report, "env=XDG_RUNTIME_DIR=/run/user/4243"));
    EXPECT_TRUE(Has(report, "env=DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/4243/bus"));
    for (const std::string& line : report)
        EXPECT_FALSE(line.starts_with("env=LD_PRELOAD=") ||
                     line.find("/run/user/0") != std::string::npos)
            << line;
}

INSTANTIATE_TEST_SUITE_P(
    Elevations, ThroughElevation,
    testing::Values(
        // The names beside the number are not believed: the number is looked up.
        ElevationCase{"sudo", {{"SUDO_UID", "4243"}, {"SUDO_GID", "0"}, {"SUDO_USER", "root"}}},
        ElevationCase{"pkexec", {{"PKEXEC_UID", "4243"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// As root, a browser of anyone but the user who asked for root would carry root's rights.
TEST_F(OpenAsSessionUserTest, OpensNothingWithoutAUserWhoAskedForRoot) {
    const fs::path refused = Work / "refused-opener";
    EXPECT_FALSE(OpenAsSessionUser(refused, Address)) << "root logged in, or su";
    for (const char* number : {"0", "4299", "4243 ", "4243;0", "-1", "0x10a3"})
        for (const char* name : {"SUDO_UID", "PKEXEC_UID"}) {
            setenv(name, number, 1);
            EXPECT_FALSE(OpenAsSessionUser(refused, Address)) << name << "=" << number;
            unsetenv(name);
        }
    // Then one that runs, started after them: by its report, theirs would have come.
    setenv("PKEXEC_UID", "4243", 1);
    EXPECT_TRUE(OpenAsSessionUser(Opener(), Address));
    ASSERT_FALSE(AwaitReport().empty());
    EXPECT_FALSE(fs::exists(refused.string() + ".report"));
}

TEST_F(OpenAsSessionUserTest, AUserWhoCannotEnterTheirHomeStartsInTheRootFolder) {
    ASSERT_EQ(chmod(TestHome, 0), 0);
    setenv("SUDO_UID", "4243", 1);
    const bool opened = OpenFromRootOnlyPlaces(Opener());
    const std::vector<std::string> report = AwaitReport();
    ASSERT_EQ(chmod(TestHome, 0700), 0);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Has(report, "cwd=/"));
}

} // namespace
