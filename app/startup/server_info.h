#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the start-up exchange talks to; the program wires the real ones, tests record.
struct TServerInfoSeams {
    // Runs the GET of `url` and returns the answer text, empty when there is none.
    std::function<std::u16string(const std::u16string& url)> request;
    // Replaces the start page's notice (markup).
    std::function<void(const std::u16string& markup)> setNotice;
    // The main window's caption at the moment of asking.
    std::function<std::u16string()> caption;
    // The update question; true for "Yes".
    std::function<bool(const std::u16string& caption, const std::u16string& text)> askYesNo;
    // Hands an address to the system shell.
    std::function<void(const std::u16string& address)> openAddress;
    // Ends the process at once; returns only where a test records it.
    std::function<void(int exitCode)> exitProcess;
};

// Where the answer's option string and MTU are stored.
struct TServerInfoFields {
    std::u16string& option;
    int32_t& mtu;
};

// Asks `url` for the start-up information and applies it: notice, update offer, option,
// MTU. Throws norr::EConvertError for a malformed \u escape in a value; the steps after
// the failing one do not run.
void LoadServerInfo(const std::u16string& url, const TServerInfoSeams& seams,
                    TServerInfoFields fields);

// The notice shown when the server gave no answer.
inline constexpr char16_t NoAnswerNotice[] =
    u"<BR><BR><ALIGN CENTER><FONT COLOR=\"clRED\">서버에서 정보를 받지 못했습니다.</FONT></ALIGN>";

// The update question's text.
inline constexpr char16_t UpdateQuestion[] =
    u"업데이트가 정보가 있습니다.\n\n"
    u"안정적으로 사용하기 위해 새로 다운받고 실행하는걸 권장합니다.\n\n"
    u"다운받으시겠습니까?";

// The MTU when the answer names none, or none that is an integer.
inline constexpr int32_t DefaultMTU = 200;
