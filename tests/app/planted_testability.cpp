// Stands in for a library named qttestability that someone placed where the dynamic loader looks:
// Qt calls this once it has loaded it.
#include <cstdio>

#ifdef _WIN32
#define PLANTED_EXPORT __declspec(dllexport)
#else
#define PLANTED_EXPORT __attribute__((visibility("default")))
#endif

extern "C" PLANTED_EXPORT void qt_testability_init() {
    std::printf("planted library loaded\n");
    std::fflush(stdout);
}
