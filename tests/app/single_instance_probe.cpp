// Claims the single instance as the program does at its start and says "claimed" or "yielded";
// one that claimed it holds it until its standard input ends.
#include "platform/single_instance.h"

#include <cstdio>

int main() {
    const bool claimed = ClaimSingleInstance();
    std::puts(claimed ? "claimed" : "yielded");
    std::fflush(stdout);
    if (claimed)
        while (std::getchar() != EOF) {
        }
    return 0;
}
