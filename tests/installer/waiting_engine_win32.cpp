// Stands in for the engine in the release's tests: waits until it is ended. Its source is the
// engine source the test release names.
#include <windows.h>

int main() {
    Sleep(INFINITE);
    return 0;
}
