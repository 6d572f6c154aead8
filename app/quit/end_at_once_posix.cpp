#include "quit/end_at_once.h"

#include <cstdio>
#include <cstdlib>

void EndProcessAtOnce(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
