#pragma once

#include <httplib.h>
#include <optional>
#include <string>

// The server's log on standard output, one line each, safe from any thread.
void LogLine(const std::string& line);

// "ADDRESS:PORT METHOD PATH STATUS BYTES".
void LogRequest(const httplib::Request& request, const httplib::Response& response);

// LogRequest's line for an answer, with the client's version and whether the update
// was offered: "... User-Version=0.92 update=offered" (none: no header; a malformed one
// quoted with "(malformed)" after it).
void LogAnswer(const httplib::Request& request, const httplib::Response& response,
               const std::optional<std::string>& userVersion, bool offered);
