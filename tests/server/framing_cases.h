#pragma once

#include <string>
#include <vector>

// Requests whose framing or header nginx refuses, and some it accepts, with nginx's answer:
// the exchange's table, which the exported configuration's nginx answers alike. The request
// is followed by FramingFollower in the same bytes: a refused request ends its connection, so
// that no byte of it is ever read as a request of its own; one taken is answered, and then
// the follower (404).
struct TFramingCase {
    const char* name;
    std::string request;
    int status; // of the first answer
};

inline const std::string FramingFollower =
    "GET /after HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// What a client of `row` gets: the refusal alone, or the answer and the follower's.
inline std::vector<int> AnsweredStatuses(const TFramingCase& row) {
    return row.status == 200 ? std::vector<int>{200, 404} : std::vector<int>{row.status};
}

inline std::vector<TFramingCase> FramingCases() {
    const std::string get = "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    return {
        // A body whose length is unknown: what follows cannot be told from a request.
        {"Transfer-Encoding gzip", get + "Transfer-Encoding: gzip\r\n\r\n", 501},
        {"Transfer-Encoding identity", get + "Transfer-Encoding: identity\r\n\r\n", 501},
        {"chunked, then identity", get + "Transfer-Encoding: chunked, identity\r\n\r\n", 501},
        {"gzip, then chunked", get + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 501},
        {"Transfer-Encoding twice",
         get + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"Transfer-Encoding with Content-Length",
         get + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 400},
        {"Transfer-Encoding in HTTP/1.0",
         "GET /api.init.php HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"Content-Length twice", get + "Content-Length: 1\r\nContent-Length: 1\r\n\r\nx", 400},
        {"Content-Length as a list", get + "Content-Length: 1, 1\r\n\r\nx", 400},
        {"chunked, in any letter case", get + "Transfer-Encoding: Chunked\r\n\r\n0\r\n\r\n", 200},
        // The server being asked, named once.
        {"HTTP/1.1 without Host", "GET /api.init.php HTTP/1.1\r\n\r\n", 400},
        {"Host twice", get + "Host: 127.0.0.1\r\n\r\n", 400},
        {"HTTP/1.0 without Host", "GET /api.init.php HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
         200},
        // A field folded onto the next line, which nginx and other readers split differently.
        {"folded with a blank", get + "User-Version: 0.92\r\n 0.93\r\n\r\n", 400},
        {"folded with a tab", get + "X-Note: a\r\n\tb\r\n\r\n", 400},
        // Requests for something other than a path.
        {"CONNECT to a host", "CONNECT example.org:443 HTTP/1.1\r\nHost: example.org:443\r\n\r\n",
         400},
        {"CONNECT to a path", "CONNECT /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405},
        {"OPTIONS of the server", "OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        // Bounds: a body past 1 MiB is refused before it comes.
        {"body over 1 MiB", get + "Content-Length: 1048577\r\n\r\n", 413},
    };
}
