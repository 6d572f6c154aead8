#include "platform/library_loading.h"

#include <QtGlobal>

void DropQtLoadingVariables() {
    // An elevation on a standard user's desktop keeps that user's environment. The program's
    // Qt paths are fixed (its folder on Windows, the system's Qt on Linux); these would reach
    // past them.
    static const char* const Variables[] = {
        "QT_PLUGIN_PATH",
        "QT_QPA_PLATFORM_PLUGIN_PATH",
        "QT_QPA_PLATFORM",
        "QT_QPA_PLATFORMTHEME",
        "QT_QPA_GENERIC_PLUGINS",
        "QT_QPA_FONTDIR",
        "QT_STYLE_OVERRIDE",
        "QT_IM_MODULE",
        "QT_IM_MODULES",
        "QT_OPENGL",
        "QT_OPENGL_DLL",
        "QT_XCB_GL_INTEGRATION",
        "QT_WAYLAND_SHELL_INTEGRATION",
        "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION",
        "QT_WAYLAND_DECORATION",
        "QT_DEBUG_PLUGINS",
        "QT_LOAD_TESTABILITY", // loads a library named qttestability wherever the loader finds one
    };
    for (const char* variable : Variables)
        qunsetenv(variable);
}
