// What a user puts in place of the uninstaller: marks that it ran (ran_marker.h).
#include "ran_marker.h"

int main() {
    MarkThatItRan();
    return 0;
}
