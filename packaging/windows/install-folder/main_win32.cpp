// The installer's folder tool (install_folder.h).
#include "install_folder.h"

int wmain(int argc, wchar_t** argv) {
    return installfolder::Run(std::vector<std::wstring>(argv + 1, argv + argc), {});
}
