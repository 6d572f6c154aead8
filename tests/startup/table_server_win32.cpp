#include "table_server.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

struct TTableServer::TServer {
    std::u16string URL;
};

namespace {

// The Linux host's server of that kind and index, from the list it wrote: a line each of
// kind, index and base address, in the file VEILGATE_TABLE_SERVERS names.
std::u16string HostServer(TKind kind, size_t index) {
    const char* list = std::getenv("VEILGATE_TABLE_SERVERS");
    if (list == nullptr)
        throw std::runtime_error("VEILGATE_TABLE_SERVERS names no list of the host's servers");
    std::ifstream file(list);
    int listedKind = 0;
    size_t listedIndex = 0;
    std::string url;
    while (file >> listedKind >> listedIndex >> url)
        if (listedKind == static_cast<int>(kind) && listedIndex == index)
            return {url.begin(), url.end()};
    throw std::runtime_error("the host lists no such server");
}

} // namespace

TTableServer::TTableServer(TKind kind, size_t index, std::chrono::milliseconds)
    : FServer(std::make_unique<TServer>(TServer{HostServer(kind, index)})) {}

TTableServer::~TTableServer() = default;

std::u16string TTableServer::BaseURL() const {
    return FServer->URL;
}

std::vector<TTableRequest> TTableServer::Received() const {
    return {};
}

void TTableServer::LetGo() {}
