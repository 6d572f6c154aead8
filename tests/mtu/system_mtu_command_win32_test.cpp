/*
 * Checks that the Windows command names netsh by its full path and quotes the index.
 */
#include "mtu/mtu_command.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(SystemMTUCommandTest, RunsNetshFromTheSystemFolderWithTheMTUParameters) {
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryW(folder, MAX_PATH), 0u);
    const HiddenCommand command = SystemMTUCommand(u"12", 200);
    // wchar_t has 16 bits on Windows, so the buffer can be read as char16_t.
    EXPECT_EQ(command.Program,
              reinterpret_cast<const char16_t*>(folder) + std::u16string(u"\\netsh.exe"));
    EXPECT_EQ(command.Parameters,
              u"interface ipv4 set subinterface \"12\" mtu=200 store=persistent");
}

} // namespace
