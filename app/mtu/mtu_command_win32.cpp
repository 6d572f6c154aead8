#include "mtu/mtu_command.h"
#include "mtu/netsh_parameters.h"

#include <windows.h>

namespace {

// The program runs with full rights, so netsh comes from the system folder only: never from
// PATH or the current folder.
std::u16string NetshProgram() {
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return {}; // nothing to start: the run fails at once
    std::u16string program(reinterpret_cast<const char16_t*>(folder), length);
    program += u"\\netsh.exe";
    return program;
}

} // namespace

HiddenCommand SystemMTUCommand(std::u16string_view interfaceIndex, int32_t MTU) {
    return {NetshProgram(), NetshMTUParameters(interfaceIndex, MTU)};
}
