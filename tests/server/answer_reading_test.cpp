// The server's answers read back the way the program reads them: the charset rules of the
// response decoding, then the marker search and the unescaping of the start-up exchange.
#include "init_answer.h"
#include "norr/http_decode.h"
#include "norr/markers.h"
#include "program_version.h"
#include "served_answers.h"
#include "startup/server_info.h"
#include "temp_folder.h"

#include <QString>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace {

struct ReadBack {
    std::u16string notice;
    std::u16string option;
    std::u16string update;
    int32_t mtu = 0;
};

// LoadServerInfo over the answer as the client's HTTP wrapper decodes a body sent with
// veilgate-server's Content-Type.
ReadBack ReadAsTheProgram(const std::string& answer) {
    const auto text = norr::DecodeResponseText(answer, u"utf-8", u"UTF-8").text;
    ReadBack read;
    TServerInfoSeams seams;
    seams.request = [&](const std::u16string&) { return text; };
    seams.askYesNo = [](const std::u16string&, const std::u16string&) { return false; };
    seams.openAddress = [](const std::u16string&) {};
    seams.exitProcess = [](int) {};
    TServerInfoTarget target;
    target.caption = [] { return test::ProgramCaption(); };
    target.setNotice = [&](const std::u16string& notice) { read.notice = notice; };
    target.setOption = [&](const std::u16string& option) { read.option = option; };
    target.setMTU = [&](int32_t mtu) { read.mtu = mtu; };
    LoadServerInfo(u"https://127.0.0.1/api.init.php", seams, target);
    read.update = norr::UnescapeJSON(norr::ExtractBetween(text, u"\"update\":\"", u"\""));
    return read;
}

std::u16string U16(const std::string& utf8) {
    return QString::fromStdString(utf8).toStdU16String();
}

struct Notice {
    const char* name;
    std::string text;
};

class AnswerReadingTest : public testing::TestWithParam<Notice> {};

// Each of these once reached the client as other text: a notice naming EUC-KR made the
// UTF-8 answer decode as EUC-KR, Korean and characters beyond the BMP depend on the
// charset the rules pick, and a backslash before a quote could end the value early.
TEST_P(AnswerReadingTest, TheProgramReadsBackTheOriginalText) {
    SCOPED_TRACE(GetParam().name);
    const std::string option = "--blacklist \"목록 a.txt\" -5 C:\\dir\\";
    TServerConfig config;
    config.update = "https://example.org/새 버전?v=0.93";
    config.option = option + "x";
    config.mtu = "1400";
    TempFolder folder;
    config.notice = folder.Path() / "notice.txt";
    std::ofstream(config.notice, std::ios::binary) << GetParam().text << "\r\n";

    const auto answer = LoadServedAnswers(config).offer;
    EXPECT_TRUE(std::all_of(answer.begin(), answer.end(), [](char c) {
        return c > 0 && static_cast<unsigned char>(c) < 0x80;
    })) << answer;
    const auto read = ReadAsTheProgram(answer);
    EXPECT_EQ(read.notice, U16(GetParam().text));
    EXPECT_EQ(read.option, U16(option + "x"));
    EXPECT_EQ(read.update, U16(config.update));
    EXPECT_EQ(read.mtu, 1400);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, AnswerReadingTest,
    testing::Values(
        Notice{"naming EUC-KR", "<B>공지</B>: 이 페이지는 EUC-KR 이 아니라 utf-8 입니다"},
        Notice{"in Korean", "<FONT COLOR=\"clRed\">안녕하세요</FONT>\n둘째 줄 · 끝"},
        Notice{"beyond the BMP", "이모지 😀 and 𝄞 music"},
        Notice{"with escapes' look-alikes", "C:\\Users\\u0041 \\\"quoted\\\" \"content\":\"x\""},
        Notice{"control characters", std::string("tab\there\x01 nul\x00 end", 18)}));

// Callers other than the configuration reader get the same guard.
TEST(InitAnswerTest, RefusesAValueThatIsNotUTF8) {
    try {
        BuildInitAnswer({"", "", "-5 \xB0\xF8", ""});
        FAIL() << "accepted";
    } catch (const EUnservableValue& error) {
        EXPECT_STREQ(error.what(), "the value of option is not UTF-8 at byte offset 3");
    }
}

struct Refused {
    const char* name;
    std::string bytes;
    size_t offset;
};

class RefusedNoticeTest : public testing::TestWithParam<Refused> {};

// The audit's notice "Caf\xE9\users" in code page 949 swallowed the backslash; such files
// are refused, naming the file and where the fault is.
TEST_P(RefusedNoticeTest, NamesTheFileAndTheByteOffset) {
    SCOPED_TRACE(GetParam().name);
    TempFolder folder;
    TServerConfig config;
    config.notice = folder.Path() / "notice.txt";
    std::ofstream(config.notice, std::ios::binary) << GetParam().bytes;
    try {
        LoadServedAnswers(config);
        FAIL() << "accepted";
    } catch (const EServerConfig& error) {
        EXPECT_EQ(error.what(), config.notice.string() + ": not UTF-8 at byte offset " +
                                    std::to_string(GetParam().offset));
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, RefusedNoticeTest,
                         testing::Values(Refused{"Latin-1", "Caf\xE9\\users", 3},
                                         Refused{"EUC-KR", "ok \xB0\xF8\xC1\xF6", 3},
                                         Refused{"overlong slash", "a\xC0\xAF", 1},
                                         Refused{"surrogate", "\xEA\xB3\xB5\xED\xA0\x80", 3},
                                         Refused{"above U+10FFFF", "\xF4\x90\x80\x80", 0},
                                         Refused{"cut off at the end", "공\xEC\xA7", 3}));

} // namespace
