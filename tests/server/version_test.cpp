// Version comparison, the offer decision, and the nginx map's pattern that must agree with
// both for every text a client may send.
#include "client_version.h"
#include "nginx_export.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

TVersion V(const char* text) {
    return ParseVersion(text).value();
}

struct Ordered {
    const char* lower;
    const char* higher;
};

TEST(VersionTest, ComparesAsDottedNumbers) {
    const Ordered cases[] = {
        {"0.92", "0.93"}, {"0.93", "0.100"},  {"0.9", "0.10"},
        {"0.93", "1"},    {"0.93", "0.93.1"}, {"1.2.3", "1.10"},
        {"9", "10"},      {"0", "0.0.1"},     {"99999999999999999999", "100000000000000000000"}};
    for (const auto& [lower, higher] : cases) {
        EXPECT_TRUE(VersionLess(V(lower), V(higher))) << lower << " < " << higher;
        EXPECT_FALSE(VersionLess(V(higher), V(lower))) << higher << " < " << lower;
    }
    for (const auto& [a, b] : std::initializer_list<Ordered>{
             {"0.93", "0.93"}, {"0.93", "0.93.0"}, {"0.093", "0.93"}, {"1", "1.0.0"}}) {
        EXPECT_FALSE(VersionLess(V(a), V(b))) << a << " vs " << b;
        EXPECT_FALSE(VersionLess(V(b), V(a))) << b << " vs " << a;
    }
}

TEST(VersionTest, OffersTheUpdateToOlderUnnamedAndMalformedVersionsOnly) {
    const auto latest = V("0.93");
    EXPECT_TRUE(OffersUpdate(std::nullopt, latest));
    for (const char* older : {"0.92", "0", "0.9", "0.92.99"})
        EXPECT_TRUE(OffersUpdate(older, latest)) << older;
    for (const char* current : {"0.93", "0.93.0", "0.100", "1", "00.093"})
        EXPECT_FALSE(OffersUpdate(current, latest)) << current;
    for (const char* malformed : {"", " 0.93", "0.93 ", "v0.93", "0.93-beta", "0..93", ".93",
                                  "0.93.", "0,93", "1e9", "+1", "\xEF\xBC\x91"})
        EXPECT_TRUE(OffersUpdate(malformed, latest)) << '"' << malformed << '"';
}

// nginx chooses the answer by this pattern; veilgate-server by OffersUpdate. Every text
// from a grid of versions, with leading zeros, extra numbers and malformed forms, must be
// judged alike for each `latest`.
TEST(VersionTest, TheNginxPatternMatchesExactlyTheCurrentVersions) {
    std::vector<std::string> texts = {"", "x", "0.93a", "0..1", ".1", "1.", "-1", "0.93 "};
    for (const char* a : {"0", "00", "1", "2", "9", "10", "19", "99", "100", "909", "1000"}) {
        texts.push_back(a);
        for (const char* b : {"0", "1", "9", "10", "92", "93", "094", "99", "100", "930"}) {
            texts.push_back(std::string(a) + "." + b);
            for (const char* c : {"0", "5", "00"})
                texts.push_back(std::string(a) + "." + b + "." + c);
        }
    }
    for (const char* latest :
         {"0.93", "1", "1.0", "1.0.0", "0.0", "10.9", "9.99", "100", "0.930", "99.0.5", "0"}) {
        const std::regex current(VersionAtLeastPattern(V(latest)));
        for (const auto& text : texts)
            EXPECT_EQ(std::regex_match(text, current), !OffersUpdate(text, V(latest)))
                << "latest " << latest << ", client \"" << text << "\"";
    }
}

} // namespace
