#include "engine/enginefile.h"
#include "norr/codepage.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// For an entry whose attributes cannot be read (a folder on the way denies it): its folder's
// listing decides.
bool ListedAsRegularFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(listing)) {
        if (name == entry->d_name) {
            found = entry->d_type == DT_REG;
            break;
        }
    }
    closedir(listing);
    return found;
}

// Non-blocking, so that a pipe or device swapped in after the check cannot stall the caller; what
// was opened must still be a regular file.
bool OpensAsRegularFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    close(fd);
    return regular;
}

} // namespace

bool EngineFilePresent(const std::u16string& path) {
    const std::string file = norr::EncodeCodePage(path, norr::CodePageUTF8);
    struct stat entry {};
    if (lstat(file.c_str(), &entry) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
            return false;
        return ListedAsRegularFile(file);
    }
    if (!S_ISLNK(entry.st_mode))
        return S_ISREG(entry.st_mode);
    // Only a regular target is opened at all: opening a pipe or a device can block.
    struct stat target {};
    return stat(file.c_str(), &target) == 0 && S_ISREG(target.st_mode) && OpensAsRegularFile(file);
}
