#pragma once

#include "served_answers.h"

#include <optional>
#include <string_view>

// A request as the client sent it: nothing decoded.
struct TRequest {
    std::string_view peer; // "ADDRESS:PORT"
    std::string_view method;
    std::string_view target;
    std::optional<std::string_view> userVersion; // the first "User-Version" header
};

// The status and body of the answer to a request; `body` points into the answers it was
// chosen from. Only GET /api.init.php (with any query) has one, and HEAD of it the same
// status (its body goes unsent): every other request gets 404 and no body.
struct TAnswer {
    int status;
    std::string_view body;
};

// Chooses the answer and writes the request's log line.
TAnswer AnswerRequest(const TRequest& request, const TServedAnswers& answers);

// The content type of the start-up answer.
inline constexpr char AnswerContentType[] = "application/json; charset=utf-8";
