// The start-up exchange over several configuration servers, each a real one on 127.0.0.1:
// which answer the window applies, that it applies that one alone, and the failure notice
// when none answers.
#include "program_fixture.h"
#include "program_version.h"
#include "startup/get_http.h"
#include "startup/server_info.h"
#include "startup/server_list.h"
#include "startup/workers_stop.h"
#include "table_server.h"

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Short enough for the tests, long enough for a loopback answer to beat the slow server.
constexpr auto TestHeadStart = 200ms;

struct Arrangement {
    const char* name;
    std::vector<TKind> servers;
    int applied; // the index of the server whose answer is applied; -1: none
};

void PrintTo(const Arrangement& arrangement, std::ostream* out) {
    *out << arrangement.name;
}

class SeveralServersTest : public ProgramStartupTest,
                           public testing::WithParamInterface<Arrangement> {};

TEST_P(SeveralServersTest, TheFirstAnswerWithStatus200IsAppliedAndNoOther) {
    std::vector<std::unique_ptr<TTableServer>> servers;
    std::u16string setting;
    for (const TKind kind : GetParam().servers) {
        servers.push_back(std::make_unique<TTableServer>(kind, servers.size()));
        if (!setting.empty())
            setting += u' ';
        setting += servers.back()->BaseURL();
    }
    // As the program does, with a shorter head start; the window collects it.
    ASSERT_TRUE(SendGetHTTPEarly(InitAnswerAddresses(setting), GetHTTPLimit, TestHeadStart));

    Create(setting);

    const int applied = GetParam().applied;
    const QString notice =
        applied < 0 ? QString::fromUtf16(NoAnswerNotice) : QStringLiteral("server %1").arg(applied);
    const size_t questions = applied < 0 ? 0 : 1;
    const std::u16string option = applied < 0
                                      ? std::u16string()
                                      : std::u16string{u'-', static_cast<char16_t>(u'0' + applied)};
    EXPECT_EQ(Notice(), notice);
    EXPECT_EQ(boxes.size(), questions);
    EXPECT_EQ(window->GoodByeDPI_Option(), option);
    EXPECT_EQ(window->MTUSize(), applied < 0 ? 200 : 1400 + 10 * applied);

    // The attempts left behind come to nothing: the slow answers are let go, every worker is
    // cancelled and joined within the program's own wait at its end (a silent server's
    // included, on WinHTTP too), and whatever they posted is handled.
    for (const auto& server : servers)
        server->LetGo();
    EXPECT_TRUE(StopBackgroundWork(WorkersStopWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(Notice(), notice);
    EXPECT_EQ(boxes.size(), questions);

    for (const auto& server : servers)
        for (const auto& request : server->Received()) {
            EXPECT_EQ(request.path, "/api.init.php");
            EXPECT_EQ(request.userVersion, test::VersionText());
        }
}

using enum TKind;

INSTANTIATE_TEST_SUITE_P(
    Arrangements, SeveralServersTest,
    testing::Values(
        Arrangement{"one answering at once", {AtOnce}, 0},
        Arrangement{
            "one answering 503: its body is the answer, as with one address ever", {Status503}, 0},
        Arrangement{"refused, then answering at once", {Refused, AtOnce}, 1},
        Arrangement{"silent, then answering at once", {Silent, AtOnce}, 1},
        Arrangement{"503, then answering at once", {Status503, AtOnce}, 1},
        Arrangement{"untrusted certificate, then answering at once", {Untrusted, AtOnce}, 1},
        Arrangement{"slow, then answering at once", {Slow, AtOnce}, 1},
        Arrangement{"answering at once, then slow", {AtOnce, Slow}, 0},
        Arrangement{"answering at once, then answering at once", {AtOnce, AtOnce}, 0},
        Arrangement{"refused, then slow", {Refused, Slow}, 1},
        Arrangement{"silent, 503, answering at once", {Silent, Status503, AtOnce}, 2},
        Arrangement{"refused, untrusted certificate, slow", {Refused, Untrusted, Slow}, 2},
        Arrangement{"empty 200, then answering at once", {Empty200, AtOnce}, 1},
        Arrangement{"slow, then empty 200", {Slow, Empty200}, 0},
        Arrangement{
            "a page without the answer's members, then answering at once", {Garbage200, AtOnce}, 1},
        Arrangement{"one empty 200", {Empty200}, -1},
        Arrangement{"one page without the answer's members", {Garbage200}, -1},
        Arrangement{"503, then refused", {Status503, Refused}, -1},
        Arrangement{"silent, untrusted certificate, refused", {Silent, Untrusted, Refused}, -1},
        // A redirect stays on https and under the same trust, or the address has failed.
        Arrangement{"redirected to https under the same trust", {RedirectToHttps}, 0},
        Arrangement{"redirected to plain http", {RedirectToHttp}, -1},
        Arrangement{"redirected to an untrusted certificate", {RedirectToUntrusted}, -1},
        Arrangement{
            "redirected to plain http, then answering at once", {RedirectToHttp, AtOnce}, 1},
        Arrangement{"redirected to an untrusted certificate, then redirected to https",
                    {RedirectToUntrusted, RedirectToHttps},
                    1}));

} // namespace
