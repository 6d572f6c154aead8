/*
 * Checks on POSIX which file system entries count as an engine and where the engine is looked for.
 * Each case arranges one entry at the engine's path inside a fresh temporary folder, then asks for
 * its presence. Links are judged by what they finally lead to, and the pipe cases run the question
 * on a second thread so that a blocked open becomes a failure instead of a hang.
 */
#include "engine/architecture.h"
#include "engine/enginefile.h"
#include "engine_fixture.h"
#include "norr/codepage.h"

#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(EngineFilePresent, FoldersAndBrokenLinksDoNotCount) {
    TEngineFolder folder;
    const fs::path engine = folder.Engine();
    const fs::path elsewhere = folder.Folder() / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "real.exe") << "x";

    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        bool Present;
    };
    const TCase cases[] = {
        {"nothing", [] {}, false},
        {"file", [&] { std::ofstream(engine) << "x"; }, true},
        {"empty file that cannot be run",
         [&] {
             // Closing at once leaves an empty file. With no permissions left it still counts:
             // presence is about the kind of entry, not about whether it can be read or run.
             std::ofstream(engine).close();
             fs::permissions(engine, fs::perms::none);
         },
         true},
        {"folder", [&] { fs::create_directory(engine); }, false},
        {"link to a file", [&] { fs::create_symlink(elsewhere / "real.exe", engine); }, true},
        {"link to a link to a file",
         [&] {
             fs::create_symlink(elsewhere / "real.exe", elsewhere / "hop");
             fs::create_symlink(elsewhere / "hop", engine);
         },
         true},
        {"link to a folder", [&] { fs::create_directory_symlink(elsewhere, engine); }, false},
        {"dangling link", [&] { fs::create_symlink(elsewhere / "gone.exe", engine); }, false},
        {"link to itself", [&] { fs::create_symlink(engine, engine); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // For a link this removes the link itself and not its target, so real.exe and its folder
        // last through all cases.
        fs::remove_all(engine);
        // The hop lies outside the engine's path and needs its own removal, or creating it again
        // would fail.
        fs::remove(elsewhere / "hop");
        c.Arrange();
        EXPECT_EQ(EngineFilePresent(folder.EngineText()), c.Present);
    }
    // A file standing where a folder of the path should be.
    EXPECT_FALSE(EngineFilePresent(norr::DecodeUTF8((elsewhere / "real.exe" / "x.exe").string())));
}

// A pipe or a device is no engine, behind a link or not, and looking at one must not block: the
// test runs on the user-interface thread. A test that would hang instead releases the blocked
// open by opening the pipe's other end, and fails.
TEST(EngineFilePresent, OnlyARegularFileCountsAndNothingBlocks) {
    TEngineFolder folder;
    const fs::path engine = folder.Engine();
    const fs::path pipe = folder.Folder() / "pipe";
    // Opening a pipe for reading normally blocks until a writer comes, which is what makes it a
    // useful trap here.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    struct TCase {
        const char* Name;
        fs::path Target; // empty: the pipe itself at the engine's path
    };
    const TCase cases[] = {
        {"named pipe", {}},
        {"link to a named pipe", pipe},
        {"link to a device", "/dev/zero"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(engine);
        if (c.Target.empty())
            ASSERT_EQ(mkfifo(engine.c_str(), 0600), 0);
        else
            fs::create_symlink(c.Target, engine);
        // The future's get and its destructor both wait for the thread, so a blocked call has to
        // be released before either is reached.
        auto present =
            std::async(std::launch::async, [&] { return EngineFilePresent(folder.EngineText()); });
        if (present.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the presence test blocks";
            // Either path can lead to the pipe being read. O_NONBLOCK makes the open fail when no
            // reader waits, so the release cannot block in turn.
            for (const fs::path& end : {engine, pipe})
                if (const int fd = open(end.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    close(fd);
        }
        EXPECT_FALSE(present.get());
    }
}

TEST(EnginePath, VendorFolderFollowsTheNativeArchitecture) {
    // The folder is passed with its trailing separator, and the result must not gain a second one.
    // The architecture changes only the folder below vendor: x86_64 or x86.
    EXPECT_EQ(EnginePath(u"/opt/베일 게이트/", TArchitecture::X64),
              u"/opt/베일 게이트/vendor/x86_64/goodbyedpi.exe");
    EXPECT_EQ(EnginePath(u"/opt/베일 게이트/", TArchitecture::X86),
              u"/opt/베일 게이트/vendor/x86/goodbyedpi.exe");
}

} // namespace
