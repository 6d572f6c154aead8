/*
 * Checks how a setting is split at runs of spaces and tabs into request addresses, with ports and
 * bracketed IPv6 hosts left intact, and order and repeated entries kept.
 */
#include "startup/server_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;

TEST(InitAnswerAddressesTest, EachBaseAddressInTheSettingGetsThePathInItsOrder) {
    EXPECT_THAT(InitAnswerAddresses(u"https://a.example"),
                ElementsAre(u"https://a.example/api.init.php"));
    EXPECT_THAT(
        InitAnswerAddresses(u" https://a.example:8443 \t https://[::1]:9\t"),
        ElementsAre(u"https://a.example:8443/api.init.php", u"https://[::1]:9/api.init.php"));
    EXPECT_THAT(InitAnswerAddresses(u"https://b https://a https://b"),
                ElementsAre(u"https://b/api.init.php", u"https://a/api.init.php",
                            u"https://b/api.init.php"));
    // A setting of separators alone gives no addresses, not one empty address.
    EXPECT_THAT(InitAnswerAddresses(u" \t"), ElementsAre());
}

} // namespace
