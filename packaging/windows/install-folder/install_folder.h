#pragma once

// The installer's folder tool: decides whether a folder may become the install folder and makes
// it the administrators' alone, removing what the install does not keep. The installer runs it
// from its own folder, which only administrators can change.
//   install-folder check FOLDER [--registered KEY]
//   install-folder take FOLDER [--registered KEY]
// Trusted owners: the Administrators group, SYSTEM, TrustedInstaller, and the owner the system
// gives a folder the tool makes for that group (under Wine, which keeps no owners, its user).
// check changes nothing. take makes the missing folders of the path and the install folder
// owned by the Administrators group with a protected DACL of their own (administrators and
// SYSTEM: full control, users: read and run), then removes every entry but the engine a user
// placed in vendor\, whose owner and permissions become those of the folder. --registered: the
// folder holds the registered install, whose files are listed as the value names of
// HKLM\KEY; without it a folder that holds anything but a vendor\ folder is refused. Output:
// UTF-16 lines, the removed entries (take) or what a refusal is about.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace installfolder {

enum TResult : int {
    Done = 0,
    Usage = 1,
    // Not a folder's path on a fixed drive of this machine, or a file on the way.
    NotAFolder = 2,
    // A junction, symbolic link or other reparse point on the way.
    Linked = 3,
    // A folder on the way, the folder itself or an entry it keeps can be changed by someone
    // without administrator rights.
    OthersMayChangeIt = 4,
    // The folder holds a Veilgate that is not the installed one: the portable copy.
    PortableCopy = 5,
    // The folder holds other files.
    OtherFiles = 6,
    // The system refused a change; the output names the path and the error.
    Failed = 7,
};

struct TOptions {
    // Told of every security descriptor before it is set or given to a new folder.
    std::function<void(const std::wstring& path, SECURITY_INFORMATION set,
                       PSECURITY_DESCRIPTOR descriptor)>
        Applying;
};

// Runs the command line (without the program's name); the exit code.
int Run(const std::vector<std::wstring>& arguments, const TOptions& options);

} // namespace installfolder
