#pragma once

#include <ostream>
#include <string>
#include <vector>

// The child's arguments, its own name first, in UTF-8.
std::vector<std::string> ChildArguments(int argc, char** argv);

// Writes how the child was started; false when it cannot tell.
//   POSIX:   "session-leader 0|1", then "fd N TARGET" for every open descriptor
//   Windows: "show-window N" with the window state the starter asked for, or "show-window none",
//            then "console-window present|none"
bool WriteChildStartFacts(std::ostream& out);
