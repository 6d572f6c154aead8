// Serves the servers of the start-up exchange's table for a Windows test under Wine: every
// kind for each of three places of an arrangement, on 127.0.0.1. Lists them in the file named
// by its argument (a line each of kind, index and base address), says "ready" and serves until
// its standard input ends.
#include "table_server.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Use: table_servers_host LIST-FILE\n";
        return 2;
    }
    const TKind kinds[] = {TKind::Refused,
                           TKind::Silent,
                           TKind::Status503,
                           TKind::Slow,
                           TKind::AtOnce,
                           TKind::Untrusted,
                           TKind::RedirectToHttps,
                           TKind::RedirectToHttp,
                           TKind::RedirectToUntrusted,
                           TKind::Empty200,
                           TKind::Garbage200};
    std::vector<std::unique_ptr<TTableServer>> servers;
    std::ofstream list(argv[1]);
    for (const TKind kind : kinds)
        for (size_t index = 0; index < 3; ++index) {
            servers.push_back(std::make_unique<TTableServer>(kind, index));
            const std::u16string url = servers.back()->BaseURL();
            list << static_cast<int>(kind) << ' ' << index << ' '
                 << std::string(url.begin(), url.end()) << '\n';
        }
    list.close();
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
