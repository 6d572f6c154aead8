#include "platform/focus_cues.h"

bool FocusCuesAlwaysShown() {
    return true;
}
