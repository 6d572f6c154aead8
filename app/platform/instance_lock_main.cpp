// veilgate-instance-lock: prints the lock file by which a Veilgate started here, in this
// environment and as this user, would find one that already runs. Scripts hold it with flock
// to learn whether one does, by the program's own rule.
#include "platform/single_instance_posix.h"

#include <cstdio>

int main() {
    return std::puts(SingleInstanceLockPath().c_str()) < 0 ? 1 : 0;
}
