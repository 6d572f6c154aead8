/*
 * Checks the ip command that is built from an interface index and an MTU on Linux. The index is
 * turned into an interface name while the command is built, so the tests need an index that
 * exists, and take the loopback's. Text that names no interface must give a quoted empty name
 * instead of an error.
 */
#include "mtu/mtu_command.h"
#include "scoped_path.h"
#include "temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <unistd.h>

namespace {

std::u16string IndexOfLoopback() {
    const unsigned int index = if_nametoindex("lo");
    const std::string digits = std::to_string(index);
    return {digits.begin(), digits.end()};
}

// Building a command runs nothing, so these tests use this machine's own loopback freely.
TEST(SystemMTUCommandTest, NamesTheInterfaceOfTheIndexForIp) {
    // if_nametoindex returns 0 for an unknown name; without lo the checks below would have no
    // valid index.
    ASSERT_NE(if_nametoindex("lo"), 0u);
    EXPECT_EQ(SystemMTUCommand(IndexOfLoopback(), 200).Parameters, u"link set dev lo mtu 200");
    EXPECT_EQ(SystemMTUCommand(IndexOfLoopback(), -1).Parameters, u"link set dev lo mtu -1");
}

TEST(SystemMTUCommandTest, TakesIpFromASystemFolderWhateverPathSays) {
    TempFolder folder;
    const auto planted = folder.Path() / "ip";
    std::ofstream(planted) << "#!/bin/sh\n";
    // The planted file must be executable, or a search through PATH would pass over it anyway.
    std::filesystem::permissions(planted, std::filesystem::perms::owner_all);
    std::u16string program;
    {
        ScopedPath path(folder.Path().string());
        program = SystemMTUCommand(IndexOfLoopback(), 200).Program;
    }
    if (program.empty())
        GTEST_SKIP() << "no ip program in the system folders";

    EXPECT_THAT(program,
                testing::AnyOf(std::u16string(u"/usr/sbin/ip"), std::u16string(u"/sbin/ip"),
                               std::u16string(u"/usr/bin/ip"), std::u16string(u"/bin/ip")));
    EXPECT_EQ(access(std::string(program.begin(), program.end()).c_str(), X_OK), 0);
}

class UnknownIndexTest : public testing::TestWithParam<const char16_t*> {};

// Like netsh with an absent index, ip is handed an empty name and rejects it.
TEST_P(UnknownIndexTest, GivesAnEmptyQuotedName) {
    EXPECT_EQ(SystemMTUCommand(GetParam(), 200).Parameters, u"link set dev \"\" mtu 200");
}

// 4294967297 is 2^32 + 1: cut to 32 bits it would become 1, the usual index of the loopback.
INSTANTIATE_TEST_SUITE_P(Texts, UnknownIndexTest,
                         testing::Values(u"", u"0", u"abc", u"1x", u" 1", u"-1", u"4294967297",
                                         u"999999"));

} // namespace
