#include "platform/library_loading.h"

#include <windows.h>

void LimitLibrarySearch() {
    // Neither the current folder nor PATH: Qt's plugins and whatever they load come from the
    // program's folder, Windows' own libraries from the system folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}
