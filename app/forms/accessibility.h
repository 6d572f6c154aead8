#pragma once

// Makes the program's own widgets known to assistive technology (screen readers reach them
// through AT-SPI on Linux and UI Automation on Windows). Harmless when called again.
void InstallAccessibleInterfaces();
