#include "no_child_left.h"
#include "process_list_win32.h"

#include <algorithm>

bool NoChildLeft() {
    const auto processes = ProcessList();
    return processes && std::none_of(processes->begin(), processes->end(), [](const auto& entry) {
               return entry.th32ParentProcessID == GetCurrentProcessId();
           });
}
