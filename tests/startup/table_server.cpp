#include "table_server.h"

std::string AnswerOf(size_t index) {
    const auto n = std::to_string(index);
    return R"({"content":"server )" + n + R"(","update":"https://example.org/v)" + n +
           R"(","option":"-)" + n + R"(","mtu":"14)" + n + R"(0"})";
}

const char GarbagePage[] =
    "<html><head><title>Login</title></head><body>content: option mtu update</body></html>";
