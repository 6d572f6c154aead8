/*
 * Checks on Windows that an engine counts as present whenever a non-folder entry stands at its
 * path, and that engine paths are built with backslashes. One path goes through the states
 * missing, file, locked file and folder, so the order of the steps matters.
 */
#include "engine/architecture.h"
#include "engine/enginefile.h"
#include "path_text_win32.h"
#include "temp_folder.h"

#include <windows.h>

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(EngineFilePresent, OnlyAnEntryThatIsNoFolderCounts) {
    TempFolder folder;
    const fs::path engine = folder.Path() / L"Veil Gate" / "goodbyedpi.exe";
    fs::create_directory(engine.parent_path());
    EXPECT_FALSE(EngineFilePresent(Text(engine)));
    EXPECT_FALSE(EngineFilePresent(Text(engine / "x.exe"))) << "below a missing folder";

    std::ofstream(engine) << "x";
    EXPECT_TRUE(EngineFilePresent(Text(engine)));
    EXPECT_FALSE(EngineFilePresent(Text(engine / "x.exe"))) << "below a file";

    // Held open by another without any sharing: still there.
    const HANDLE locked = CreateFileW(engine.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without the lock the next check would only repeat the one for a plain file.
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(EngineFilePresent(Text(engine)));
    // The handle shares nothing, not even deletion, so the removal below would fail while it is
    // open.
    CloseHandle(locked);

    fs::remove(engine);
    fs::create_directory(engine);
    EXPECT_FALSE(EngineFilePresent(Text(engine)));
}

TEST(EnginePath, AMD64MachineGetsTheX64EngineInWindowsSeparators) {
    // The native variant reports the real machine even to a 32-bit process under WOW64, where
    // GetSystemInfo would report x86.
    SYSTEM_INFO native{};
    GetNativeSystemInfo(&native);
    ASSERT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64)
        << "these tests run on a 64-bit x86 machine";
    EXPECT_EQ(NativeArchitecture(), TArchitecture::X64);
    EXPECT_EQ(EnginePath(u"C:\\베일 게이트\\", TArchitecture::X64),
              u"C:\\베일 게이트\\vendor\\x86_64\\goodbyedpi.exe");
    EXPECT_EQ(EnginePath(u"C:\\베일 게이트\\", TArchitecture::X86),
              u"C:\\베일 게이트\\vendor\\x86\\goodbyedpi.exe");
}

} // namespace
