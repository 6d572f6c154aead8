#pragma once

// Runs `switchOff` on the ends of the program that still run its code but pass neither the
// window's close guard nor the end of main: exit() called inside a library (Qt's X11 platform
// plugin calls exit(1) when the display connection breaks), an error escaping to
// std::terminate, and the application's quit (on Windows the session's end, after which the
// system ends the process without returning to main). `switchOff` needs no display, never
// throws and may run more than once. Call once, after the application object exists.
void SwitchOffOnEveryEnd(void (*switchOff)());
