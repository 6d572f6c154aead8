#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The start-up exchange's collaborators outside the main window; the program wires the
// real ones, tests record.
struct TServerInfoSeams {
    // Asks `servers` for the start-up information and returns the answer text, empty when
    // there is none.
    std::function<std::u16string(const std::u16string& servers)> request;
    // The update question; true for "Yes".
    std::function<bool(const std::u16string& caption, const std::u16string& text)> askYesNo;
    // Hands an address to the system shell.
    std::function<void(const std::u16string& address)> openAddress;
    // Ends the process at once; returns only where a test records it.
    std::function<void(int exitCode)> exitProcess;
};

// The main window as the exchange sees it.
struct TServerInfoTarget {
    std::function<std::u16string()> caption;
    // Replaces the start page's notice (markup).
    std::function<void(const std::u16string& markup)> setNotice;
    std::function<void(const std::u16string& option)> setOption;
    std::function<void(int32_t mtu)> setMTU;
};

// Where a configuration server answers the start-up exchange, after its base address. The
// exchange sent early and the window's must name the same addresses.
inline constexpr char16_t InitAnswerPath[] = u"/api.init.php";

// Whether `text` is an answer of a configuration server: it holds at least one of the four
// members, as the markers find them. An empty body, an error page or a network's login page is
// no answer.
bool IsServerAnswer(const std::u16string& text);

// Asks `servers` (handed to seams.request as they are) for the start-up information and
// applies the one answer: notice, update offer, option, MTU. Throws norr::EConvertError for
// a malformed \u escape in a value; the steps after the failing one do not run.
void LoadServerInfo(const std::u16string& servers, const TServerInfoSeams& seams,
                    const TServerInfoTarget& target);

// The notice shown when the server gave no answer (see IsServerAnswer).
inline constexpr char16_t NoAnswerNotice[] =
    u"<BR><BR><ALIGN CENTER><FONT COLOR=\"clRED\">서버에서 정보를 받지 못했습니다.</FONT></ALIGN>";

// The update question's text.
inline constexpr char16_t UpdateQuestion[] =
    u"업데이트가 정보가 있습니다.\n\n"
    u"안정적으로 사용하기 위해 새로 다운받고 실행하는걸 권장합니다.\n\n"
    u"다운받으시겠습니까?";

// The MTU when the answer names none, or none that is an integer.
inline constexpr int32_t DefaultMTU = 200;
