#include "quit/end_at_once.h"

#include <windows.h>

void EndProcessAtOnce(int exitCode) {
    ExitProcess(static_cast<UINT>(exitCode));
}
