#include "norr/errors.h"
#include "program_version.h"
#include "startup/server_info.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::u16string Address = u"https://config.test/api.init.php";
const std::u16string Caption = test::ProgramCaption();

struct Question {
    std::u16string caption;
    std::u16string text;
    // EXPECT_EQ on vectors of questions needs this comparison.
    bool operator==(const Question&) const = default;
};

// Records what the exchange does; the fields start with values the exchange would
// never write, so that untouched fields show.
class ServerInfoTest : public testing::Test {
protected:
    // Runs synchronously, so the records are complete on return. A conversion error passes through
    // to the caller, with the records of the earlier steps kept.
    void Load(const std::u16string& answerText) {
        answer = answerText;
        LoadServerInfo(Address, Seams(), Target());
    }

    TServerInfoTarget Target() {
        return {
            .caption = [] { return Caption; },
            .setNotice = [this](const std::u16string& markup) { notices.push_back(markup); },
            .setOption = [this](const std::u16string& value) { option = value; },
            .setMTU = [this](int32_t value) { mtu = value; },
        };
    }

    // The lambdas read answer and answerYes at the moment of the call, so a test may set answerYes
    // at any point before Load.
    TServerInfoSeams Seams() {
        return {
            .request =
                [this](const std::u16string& url) {
                    requests.push_back(url);
                    return answer;
                },
            .askYesNo =
                [this](const std::u16string& caption, const std::u16string& text) {
                    questions.push_back({caption, text});
                    return answerYes;
                },
            .openAddress = [this](const std::u16string& url) { opened.push_back(url); },
            .exitProcess = [this](int code) { exits.push_back(code); },
        };
    }

    std::u16string answer;
    bool answerYes = false;
    std::vector<std::u16string> requests, notices, opened;
    std::vector<Question> questions;
    std::vector<int> exits;
    std::u16string option = u"untouched";
    int32_t mtu = 4321;
};

TEST_F(ServerInfoTest, AppliesEveryValueOfAnAnswerDecodingTheEscapes) {
    Load(uR"({"mtu":"1400","content":"\u003CB\u003E\uacf5\uC9C0\u003C/B\u003E \"q\"\n",)"
         uR"("option":"--blacklist \"a b.txt\" -5","update":"https:\/\/example.org\/v2"})");

    EXPECT_EQ(requests, std::vector<std::u16string>{Address});
    EXPECT_EQ(notices, std::vector<std::u16string>{u"<B>공지</B> \"q\"\n"});
    EXPECT_EQ(questions, (std::vector<Question>{{Caption, UpdateQuestion}}));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(option, u"--blacklist \"a b.txt\" -5");
    EXPECT_EQ(mtu, 1400);
}

class ServerInfoNoAnswerTest : public ServerInfoTest,
                               public testing::WithParamInterface<std::u16string> {};

// A text that holds none of the members is a failure the user must see as one, not an empty
// notice over the defaults.
TEST_P(ServerInfoNoAnswerTest, ShowsTheFailureNoticeAndChangesNothingElse) {
    Load(GetParam());
    EXPECT_EQ(notices, std::vector<std::u16string>{NoAnswerNotice});
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(option, u"untouched");
    EXPECT_EQ(mtu, 4321);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ServerInfoNoAnswerTest,
    testing::Values(u"", u"<html><head><title>500 Internal Server Error</title></head></html>",
                    u"Could not connect to server",
                    uR"({"content": "n","option": "-5","mtu": "9"})",
                    // A marker without the value's closing quote finds nothing either.
                    uR"({"content":"cut off)"));

// The exitProcess seam returns, so the untouched option and MTU prove that the exchange stops by
// itself.
TEST_F(ServerInfoTest, AcceptedUpdateOpensTheAddressAndEndsBeforeReadingTheRest) {
    answerYes = true;
    Load(uR"({"content":"n","update":"https:\/\/example.org\/v2","option":"-5","mtu":"1400"})");
    EXPECT_EQ(notices, std::vector<std::u16string>{u"n"});
    EXPECT_EQ(opened, std::vector<std::u16string>{u"https://example.org/v2"});
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(option, u"untouched");
    EXPECT_EQ(mtu, 4321);
}

// What an answer leaves behind when no update is offered.
struct Outcome {
    const char* name;
    std::u16string answer;
    std::u16string notice;
    std::u16string option;
    int32_t mtu;
};

class ServerInfoAnswerTest : public ServerInfoTest, public testing::WithParamInterface<Outcome> {};

TEST_P(ServerInfoAnswerTest, FindsTheValuesByTheirMarkers) {
    SCOPED_TRACE(GetParam().name);
    Load(GetParam().answer);
    EXPECT_EQ(notices, std::vector<std::u16string>{GetParam().notice});
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(option, GetParam().option);
    EXPECT_EQ(mtu, GetParam().mtu);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ServerInfoAnswerTest,
    testing::Values(
        Outcome{"all members empty", uR"({"content":"","update":"","option":"","mtu":""})", u"",
                u"", 200},
        Outcome{"only the MTU", uR"({"mtu":"1500"})", u"", u"", 1500},
        Outcome{"capitals in the keys", uR"({"CONTENT":"n","Option":"-5","mTU":"1300"})", u"n",
                u"-5", 1300},
        Outcome{"a key given twice", uR"({"content":"a","option":"1","content":"b","option":"2"})",
                u"a", u"1", 200},
        Outcome{"white space after one colon", uR"({"content": "n","option":"-5","mtu": "9"})", u"",
                u"-5", 200},
        Outcome{"MTU as a bare number", uR"({"content":"n","mtu":1500})", u"n", u"", 200},
        Outcome{"a key escaped inside another value",
                uR"({"content":"say \"option\":\"x\" here","option":"-5"})",
                u"say \"option\":\"x\" here", u"-5", 200},
        Outcome{"a value ending in an escaped backslash",
                uR"({"content":"C:\\","option":"-5","mtu":"1"})", u"C:\\\",", u"-5", 1}));

class ServerInfoUnsafeUpdateTest : public ServerInfoTest,
                                   public testing::WithParamInterface<std::u16string> {};

// The shell would run a local file or another scheme's handler; such an address is
// not offered, and the rest of the answer applies as usual.
TEST_P(ServerInfoUnsafeUpdateTest, OffersNoUpdateForAnAddressThatIsNotAWebAddress) {
    // Yes, so that an address offered by mistake would also show up as opened and as an exit.
    answerYes = true;
    Load(uR"({"update":")" + GetParam() + uR"(","option":"-5"})");
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(option, u"-5");
}

// These are spliced in as raw JSON text, hence the doubled escapes: C:\\\\Windows in the source is
// C:\\Windows in the answer and C:\Windows once decoded. httpx shows that starting with "http" is
// not enough, and the leading space shows that the address is not trimmed first.
INSTANTIATE_TEST_SUITE_P(Addresses, ServerInfoUnsafeUpdateTest,
                         testing::Values(u"C:\\\\Windows\\\\System32\\\\calc.exe",
                                         u"file:\\/\\/\\/etc\\/passwd", u"ftp:\\/\\/example.org",
                                         u"javascript:alert(1)", u"httpx:\\/\\/example.org",
                                         u" https:\\/\\/example.org", u"\\/\\/example.org"));

// The scheme is compared without regard to case, but the address is opened as it was sent.
TEST_F(ServerInfoTest, OffersAnUpdateWhateverTheLetterCaseOfTheScheme) {
    answerYes = true;
    Load(uR"({"update":"HTTP:\/\/example.org\/v2"})");
    EXPECT_EQ(opened, std::vector<std::u16string>{u"HTTP://example.org/v2"});
}

// A malformed \u escape stops the exchange at its step; the steps before it stay done.
struct MalformedCase {
    std::u16string answer;
    std::vector<std::u16string> notices;
    size_t questions;
};

class ServerInfoMalformedTest : public ServerInfoTest,
                                public testing::WithParamInterface<MalformedCase> {};

TEST_P(ServerInfoMalformedTest, StopsAtTheStepWithTheMalformedEscape) {
    try {
        Load(GetParam().answer);
        // Reached only if Load returns normally; FAIL then leaves the test.
        FAIL() << "no conversion error";
    } catch (const norr::EConvertError& error) {
        EXPECT_STREQ(error.what(), "'$ZZZZ' is not a valid integer value");
    }
    EXPECT_EQ(notices, GetParam().notices);
    EXPECT_EQ(questions.size(), GetParam().questions);
    EXPECT_EQ(option, u"untouched");
    EXPECT_EQ(mtu, 4321);
}

// The bad escape moves one step later in each case. In the content nothing has been done yet; in
// the update the notice is already set; in the option the question has been asked too, and
// answered no, as answerYes is false by default.
INSTANTIATE_TEST_SUITE_P(
    Steps, ServerInfoMalformedTest,
    testing::Values(
        MalformedCase{uR"({"content":"\uZZZZ","option":"-5","mtu":"1"})", {}, 0},
        MalformedCase{uR"({"content":"n","update":"\uZZZZ","option":"-5","mtu":"1"})", {u"n"}, 0},
        MalformedCase{uR"({"content":"n","update":"https:\/\/e.org","option":"\uZZZZ","mtu":"1"})",
                      {u"n"},
                      1}));

} // namespace
