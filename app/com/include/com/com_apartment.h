#pragma once

#include <objbase.h>

// COM on the calling thread for a scope. The user-interface thread is already a
// single-threaded apartment, which this joins; a thread without COM gets one of its own.
// A thread of the other model keeps it: the calls work there too.
class ComApartment {
public:
    ComApartment() : FJoined(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (FJoined)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool FJoined;
};
