#include "platform/focus_cues.h"

#include <windows.h>

bool FocusCuesAlwaysShown() {
    // The accessibility setting that underlines access keys and shows focus rectangles from the
    // start; read each time, since the user may change it while the program runs.
    BOOL always = FALSE;
    return SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &always, 0) && always;
}
