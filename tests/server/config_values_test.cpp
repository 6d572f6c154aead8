// The checks of single configuration values: the MTU as the program reads it, and the
// addresses an nginx listen directive and the server both take.
#include "config_values.h"

#include <gtest/gtest.h>

namespace {

// An empty `read` means that the text is no number to the program, which differs from a number it
// reads and dislikes, such as -1.
struct MTUText {
    const char* text;
    std::optional<int> read;
};

TEST(ConfigValuesTest, ReadsTheMTUByTheProgramsOwnRule) {
    // A `$` or `0x` prefix marks hexadecimal: $5DC is 5*256 + 13*16 + 12 = 1500. Hexadecimal fills
    // all 32 bits, so $FFFFFFFF comes out as -1, while decimal 2147483648 is one past the largest
    // int and gives nothing.
    const MTUText texts[] = {
        {"1400", 1400},       {"+1400", 1400},    {"$5DC", 1500},    {"0x5dc", 1500},    {"-1", -1},
        {"1400 ", {}},        {"1400 PPPoE", {}}, {"14.00", {}},     {"2147483648", {}}, {"", {}},
        {"\xEF\xBC\x91", {}}, {"1400\n", {}},     {"$FFFFFFFF", -1}, {"$100000000", {}},
    };
    for (const auto& [text, read] : texts)
        EXPECT_EQ(MTUAsTheProgramReadsIt(text), read) << '"' << text << '"';
}

TEST(ConfigValuesTest, TakesIPAddressesAndHostNamesOnly) {
    for (const char* address : {"127.0.0.1", "::1", "2001:db8::1", "0.0.0.0", "::", "localhost",
                                "config.example.org", "a-b.example"})
        EXPECT_TRUE(IsAddressOrHostName(address)) << address;
    for (const char* address :
         {"", "[::1]", "127.0.0.1:8443", "127.0.0.1 ssl", "a;b", "-a.example", "a..b", "a.b.",
          "host_name", "127.0.0.1:18444 ssl; location = /x { return 200; }", "exa\nmple"})
        EXPECT_FALSE(IsAddressOrHostName(address)) << address;
}

TEST(ConfigValuesTest, FindsWhatNginxCannotCarryInAQuotedString) {
    EXPECT_EQ(NginxUnsafeCharacter("/etc/veil gate/{a;b} \"q\" 'x' \\t/공지"), std::nullopt);
    EXPECT_EQ(NginxUnsafeCharacter("/etc/$host/server.crt"), '$');
    EXPECT_EQ(NginxUnsafeCharacter("/etc/a\nb"), '\n');
    // The length 8 is given because a view made from the bare literal would end at the NUL, after
    // 6 characters, and never hold the byte looked for.
    EXPECT_EQ(NginxUnsafeCharacter(std::string_view("/etc/a\0b", 8)), '\0');
}

} // namespace
