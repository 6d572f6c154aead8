/*
 * Polls waitpid without blocking; only ECHILD means no child exists.
 */
#include "no_child_left.h"

#include <cerrno>
#include <sys/wait.h>

bool NoChildLeft() {
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}
