#include "loopback_listener_win32.h"

LoopbackListener::LoopbackListener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    FSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bind(FSocket, reinterpret_cast<sockaddr*>(&address), length);
    listen(FSocket, SOMAXCONN);
    getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
    Close();
    WSACleanup();
}

void LoopbackListener::Close() {
    if (FSocket != INVALID_SOCKET)
        closesocket(FSocket);
    FSocket = INVALID_SOCKET;
}
