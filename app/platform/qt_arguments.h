#pragma once

#include <string>
#include <vector>

// The platform's options the program hands Qt, one argument each after the program's name
// (Qt takes no platform from the environment here): on Windows the GDI font engine, which
// draws the small Tahoma of the notice crisp, as Windows draws its own; Qt 6.8 would choose
// DirectWrite.
std::vector<std::string> QtPlatformArguments();
