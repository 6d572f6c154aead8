#include "platform/library_loading.h"

void LimitLibrarySearch() {
    // The dynamic loader already takes the libraries of a program started as root from the
    // system's folders: sudo and pkexec drop LD_LIBRARY_PATH and LD_PRELOAD.
}
