#pragma once

// Whether the focus ring shows as soon as a widget has the focus. Where it does not (Windows,
// unless its user asked to always see keyboard cues), it shows once the keyboard has been used
// to move about the window.
bool FocusCuesAlwaysShown();
