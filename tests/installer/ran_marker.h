#pragma once

#include <windows.h>

// Leaves C:\ran.txt behind: the sign that a planted program or library ran.
inline void MarkThatItRan() {
    CloseHandle(CreateFileW(L"C:\\ran.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}
