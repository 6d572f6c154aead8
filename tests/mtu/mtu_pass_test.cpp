/*
 * Drives RunMTUPass with a scripted adapter listing and a runner that records commands instead of
 * starting them. The tests compare the recorded runs to see which adapters are changed, in what
 * order and with which parameters, and how the pass ends when the listing or the command builder
 * throws. The last test uses SystemHiddenRunner and a real child instead, to show that the pass
 * goes on after a failed start and waits for each run.
 */
#include "child_report.h"
#include "mtu/mtu_pass.h"
#include "mtu/netsh_parameters.h"
#include "norr/errors.h"
#include "temp_folder.h"

#include <climits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Yields its adapters in order; breaks off with an error at failAt, as an enumerator whose
// property read fails would.
using Adapters = std::vector<Adapter>;

// FNext is both the next position to yield and the value compared with failAt. With failAt 2, two
// adapters come out and the third call throws.
class FakeListing final : public AdapterListing {
public:
    explicit FakeListing(std::vector<Adapter> adapters, std::optional<size_t> failAt = {})
        : FAdapters(std::move(adapters)), FFailAt(failAt) {}

    std::optional<Adapter> Next() override {
        // Counted before either way out, so the call that throws and the one that finds the end
        // count as reads too.
        ++Reads;
        // An empty FFailAt equals no position, so a listing made without failAt never throws here.
        if (FFailAt == FNext)
            throw norr::Exception("property unreadable");
        // FNext stays put at the end, so further calls keep returning nothing.
        if (FNext == FAdapters.size())
            return std::nullopt;
        return FAdapters[FNext++];
    }

    int Reads = 0;

private:
    std::vector<Adapter> FAdapters;
    std::optional<size_t> FFailAt;
    size_t FNext = 0;
};

using CommandRun = std::pair<std::u16string, std::u16string>;

class RecordingRunner final : public HiddenRunner {
public:
    void RunHiddenAndWait(std::u16string_view program, std::u16string_view parameters) override {
        // Both views are copied into strings of the runner's own, so a recorded run can be
        // compared after the command it came from is gone.
        Runs.emplace_back(program, parameters);
    }
    std::vector<CommandRun> Runs;
};

// The command as the Windows build runs it, so the parameters can be checked exactly.
HiddenCommand NetshCommand(std::u16string_view interfaceIndex, int32_t MTU) {
    return {u"netsh", NetshMTUParameters(interfaceIndex, MTU)};
}

// The listing is taken by reference so that a test can look at its Reads afterwards. An exception
// that escaped the pass would fail the calling test, which is how the tests below see that a pass
// ends silently.
std::vector<CommandRun> PassRuns(int32_t MTU, FakeListing& listing) {
    RecordingRunner runner;
    RunMTUPass(MTU, listing, runner, NetshCommand);
    return runner.Runs;
}

struct NameCase {
    const char16_t* name;
    bool changed;
};

class AdapterNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(AdapterNameTest, DecidesWhetherTheAdapterChanges) {
    // With a single adapter in the listing, the number of runs is the decision itself: 1 when the
    // name qualifies, 0 when it is passed over.
    FakeListing listing(Adapters{{GetParam().name, u"12"}});
    EXPECT_EQ(PassRuns(200, listing).size(), GetParam().changed ? 1u : 0u);
}

// The names fix which words exclude an adapter and how they are matched. Wi-Fi stays eligible
// although WIRELESS does not, and an empty name contains no excluding word, so it is changed.
INSTANTIATE_TEST_SUITE_P(
    Names, AdapterNameTest,
    testing::Values(NameCase{u"Acme Gigabit Ethernet", true},
                    NameCase{u"Acme USB 3.0 Ethernet", false},
                    NameCase{u"ACME WIRELESS LAN", false}, NameCase{u"Acme Wi-Fi 6", true},
                    NameCase{u"VMware Virtual Ethernet Adapter", false},
                    NameCase{u"Acme BlueTooth PAN", false},
                    NameCase{u"Microsoft Internet Connection Sharing", false},
                    // A word inside a longer word counts.
                    NameCase{u"Acme MobileLink", false}, NameCase{u"Acme Virtualized NIC", false},
                    NameCase{u"AcmeUSBLink", false},
                    // Only A to Z are lowered: accented, full-width and dotted capitals are not.
                    NameCase{u"Acme Wíreless LAN", true}, NameCase{u"Acme ＵＳＢ Ethernet", true},
                    NameCase{u"ACME MOBİLE", true}, NameCase{u"Acme Ｗｉｒｅｌｅｓｓ", true},
                    NameCase{u"", true}));

TEST(MTUPassTest, ChangesQualifyingAdaptersInListingOrderWithExactParameters) {
    // Only the USB adapter drops out, which leaves 12, 7, 4 and the empty index in listing order.
    // The empty index is not filtered: it still produces a command, with nothing between its
    // quotes.
    FakeListing listing(Adapters{{u"Acme Gigabit Ethernet", u"12"},
                                 {u"Acme USB 3.0 Ethernet", u"13"},
                                 {u"Acme Wi-Fi 6", u"7"},
                                 {u"", u"4"},
                                 {u"Acme PCIe Ethernet", u""}});
    EXPECT_THAT(
        PassRuns(200, listing),
        testing::ElementsAre(
            CommandRun{u"netsh",
                       u"interface ipv4 set subinterface \"12\" mtu=200 store=persistent"},
            CommandRun{u"netsh", u"interface ipv4 set subinterface \"7\" mtu=200 store=persistent"},
            CommandRun{u"netsh", u"interface ipv4 set subinterface \"4\" mtu=200 store=persistent"},
            CommandRun{u"netsh",
                       u"interface ipv4 set subinterface \"\" mtu=200 store=persistent"}));
}

struct MTUCase {
    int32_t MTU;
    const char16_t* parameters;
};

class MTUValueTest : public testing::TestWithParam<MTUCase> {};

// The pass has no range check of its own: zero, negative numbers and both ends of int32_t must
// reach the command as they are, with the minus sign kept.
TEST_P(MTUValueTest, PassesTheMTUUncheckedInDecimal) {
    FakeListing listing(Adapters{{u"Acme Gigabit Ethernet", u"12"}});
    EXPECT_THAT(PassRuns(GetParam().MTU, listing),
                testing::ElementsAre(CommandRun{u"netsh", GetParam().parameters}));
}

INSTANTIATE_TEST_SUITE_P(
    Values, MTUValueTest,
    testing::Values(
        MTUCase{1500, u"interface ipv4 set subinterface \"12\" mtu=1500 store=persistent"},
        MTUCase{0, u"interface ipv4 set subinterface \"12\" mtu=0 store=persistent"},
        MTUCase{-1, u"interface ipv4 set subinterface \"12\" mtu=-1 store=persistent"},
        MTUCase{INT32_MIN,
                u"interface ipv4 set subinterface \"12\" mtu=-2147483648 store=persistent"},
        MTUCase{INT32_MAX,
                u"interface ipv4 set subinterface \"12\" mtu=2147483647 store=persistent"}));

TEST(MTUPassTest, EmptyListingRunsNothing) {
    FakeListing listing(Adapters{});
    EXPECT_TRUE(PassRuns(200, listing).empty());
    // The first read already reports the end, and the pass must not ask again.
    EXPECT_EQ(listing.Reads, 1);
}

TEST(MTUPassTest, ListingThatBreaksOffOnTheThirdAdapterEndsThePassSilently) {
    FakeListing listing(Adapters{{u"Acme Ethernet A", u"1"},
                                 {u"Acme Ethernet B", u"2"},
                                 {u"Acme Ethernet C", u"3"},
                                 {u"Acme Ethernet D", u"4"}},
                        2);
    // The commands for adapters 1 and 2 have run by the time the third read throws, and they stay.
    // Adapter 4 is never reached.
    EXPECT_THAT(
        PassRuns(200, listing),
        testing::ElementsAre(
            CommandRun{u"netsh", u"interface ipv4 set subinterface \"1\" mtu=200 store=persistent"},
            CommandRun{u"netsh",
                       u"interface ipv4 set subinterface \"2\" mtu=200 store=persistent"}));
    // Two adapters and the call that threw make three reads.
    EXPECT_EQ(listing.Reads, 3) << "the listing is not asked again after it broke off";
}

TEST(MTUPassTest, CommandThatCannotBeBuiltEndsThePassSilently) {
    FakeListing listing(Adapters{{u"Acme Ethernet A", u"1"}, {u"Acme Ethernet B", u"2"}});
    RecordingRunner runner;
    // The builder fails only for index 2, so the run for adapter 1 is recorded before the
    // exception ends the pass. The exception must not come out of RunMTUPass.
    RunMTUPass(200, listing, runner, [](std::u16string_view index, int32_t MTU) {
        if (index == u"2")
            throw norr::EConvertError("no command");
        return NetshCommand(index, MTU);
    });
    EXPECT_EQ(runner.Runs.size(), 1u);
}

// With the real runner: a tool that cannot start leaves its adapter alone and the pass goes on,
// and each run has ended before the next adapter is read.
TEST(MTUPassTest, ProgramThatCannotStartDoesNotStopThePass) {
    TempFolder folder;
    const auto report = folder.Path() / "second-adapter";
    FakeListing listing(Adapters{{u"Acme Ethernet A", u"1"}, {u"Acme Ethernet B", u"2"}});
    SystemHiddenRunner runner;
    // The first adapter gets a program path that does not exist, the second the report child. A
    // report can therefore only come from a pass that went on past the failed start.
    RunMTUPass(200, listing, runner, [&](std::u16string_view index, int32_t) {
        if (index == u"1")
            return HiddenCommand{u"/nonexistent/veilgate/netsh", u"x"};
        return HiddenCommand{ChildReportProgram(), ChildReportParameters(report, u"mtu")};
    });
    // Read straight after the pass returns. The child sleeps 200 ms before it writes, so a pass
    // that did not wait for it would find no report here.
    const std::optional<ChildReport> seen = ReadChildReport(report);
    ASSERT_TRUE(seen) << "the second adapter's command did not run to its end";
    EXPECT_THAT(seen->Arguments, testing::ElementsAre("mtu"));
}

} // namespace
