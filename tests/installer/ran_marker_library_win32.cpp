// What a user puts beside the program as a library it loads: marks that it was loaded
// (ran_marker.h).
#include "ran_marker.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        MarkThatItRan();
    return TRUE;
}
