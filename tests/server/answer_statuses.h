#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// The statuses of the answers in `bytes`, in order, each read by its Content-Length.
inline std::vector<int> Statuses(const std::string& bytes) {
    std::vector<int> statuses;
    for (size_t at = 0; bytes.compare(at, 7, "HTTP/1.") == 0;) {
        statuses.push_back(std::atoi(bytes.c_str() + at + 9));
        const auto end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos)
            break;
        const auto length = bytes.find("\r\nContent-Length: ", at);
        at = end + 4 + (length < end ? std::strtoul(bytes.c_str() + length + 18, nullptr, 10) : 0);
    }
    return statuses;
}
