/*
 * Turns a request into a status and body, logging it once on either path.
 */
#include "request_answer.h"

#include "request_log.h"

namespace {

constexpr char AnswerPath[] = "/api.init.php";

std::string_view PathOf(std::string_view target) {
    // Without a '?' find gives npos, and substr then keeps the whole target.
    return target.substr(0, target.find('?'));
}

} // namespace

TAnswer AnswerRequest(const TRequest& request, const TServedAnswers& answers) {
    TLoggedRequest logged{request.peer, request.method, request.target};
    const bool head = request.method == "HEAD";
    if ((request.method != "GET" && !head) || PathOf(request.target) != AnswerPath) {
        logged.status = 404;
        LogRequest(logged);
        return {404, {}};
    }
    const bool offered = answers.Offers(request.userVersion);
    const std::string_view body = answers.For(offered);
    logged.status = 200;
    // HEAD logs 0 bytes, yet the body is still returned: leaving it unsent falls to the caller.
    logged.bytes = head ? 0 : body.size();
    LogAnswer(logged, request.userVersion, offered);
    return {200, body};
}
