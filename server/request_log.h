#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a request's log line tells, as the client sent it.
struct TLoggedRequest {
    std::string_view peer; // "ADDRESS:PORT", an IPv6 address in brackets
    std::string_view method;
    std::string_view target;
    int status = 0;
    size_t bytes = 0;
};

// A client's text as the log shows it: printable ASCII, at most 100 characters, so that a
// client cannot write lines of its own into the log or hide what it sent.
std::string Printable(std::string_view text);

// "ADDRESS:PORT METHOD PATH STATUS BYTES".
void LogRequest(const TLoggedRequest& request);

// LogRequest's line for an answer, with the client's version and whether the update
// was offered: "... User-Version=0.92 update=offered" (none: no header; a malformed one
// quoted with "(malformed)" after it).
void LogAnswer(const TLoggedRequest& request, const std::optional<std::string_view>& userVersion,
               bool offered);
