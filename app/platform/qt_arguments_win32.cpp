#include "platform/qt_arguments.h"

std::vector<std::string> QtPlatformArguments() {
    return {"-platform", "windows:fontengine=gdi"};
}
