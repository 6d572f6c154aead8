#include "opener/shell_addresses.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SafeLinkTarget, OnlyWebAndMailAddressesGoToTheShell) {
    const struct {
        std::u16string target;
        bool safe;
    } cases[] = {
        {u"http://example.com", true},
        {u"HTTPS://example.com/a?b", true},
        {u"MailTo:someone@example.com", true},
        {u"file:///C:/Windows/System32/cmd.exe", false},
        {u"notepad.exe", false},
        {u"ftp://example.com", false},
        {u" https://example.com", false},
        {u"javascript:alert(1)", false},
        {u"x-https://example.com", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeLinkTarget(c.target), c.safe)
            << std::string(c.target.begin(), c.target.end());
    }
}

} // namespace
