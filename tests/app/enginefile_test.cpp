#include "engine/architecture.h"
#include "engine/enginefile.h"
#include "engine_fixture.h"
#include "norr/codepage.h"

#include <fstream>
#include <gtest/gtest.h>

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
        fs::remove_all(engine);
        fs::remove(elsewhere / "hop");
        c.Arrange();
        EXPECT_EQ(EngineFilePresent(folder.EngineText()), c.Present);
    }
    // A file standing where a folder of the path should be.
    EXPECT_FALSE(EngineFilePresent(norr::DecodeUTF8((elsewhere / "real.exe" / "x.exe").string())));
}

TEST(EnginePath, VendorFolderFollowsTheNativeArchitecture) {
    EXPECT_EQ(EnginePath(u"/opt/베일 게이트/", TArchitecture::X64),
              u"/opt/베일 게이트/vendor/x86_64/goodbyedpi.exe");
    EXPECT_EQ(EnginePath(u"/opt/베일 게이트/", TArchitecture::X86),
              u"/opt/베일 게이트/vendor/x86/goodbyedpi.exe");
}

} // namespace
