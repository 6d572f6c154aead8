#pragma once

#include <string>

// Where this process's start would look for the session's lock, the rule ClaimSingleInstance
// follows; creates nothing. For tools that must find a running Veilgate as the program does.
std::string SingleInstanceLockPath();
