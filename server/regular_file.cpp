/*
 * Reads a file whole, closing the descriptor before any check that throws, so no error leaks it.
 */
#include "regular_file.h"

#include "server_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string ReadRegularFile(const std::filesystem::path& file, const std::string& what) {
    // Opened without waiting, so that a FIFO with no writer cannot hold the opening either.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw EServerConfig("cannot read the " + what + " file " + file.string());
    struct stat status {};
    // The opened descriptor is examined, not the path, so what was checked is what gets read, even
    // if the name is replaced meanwhile.
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    std::string text;
    char buffer[16 * 1024];
    ssize_t read = 0;
    while (regular && (read = ::read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(read));
    ::close(descriptor);
    if (!regular)
        throw EServerConfig(file.string() + ": the " + what + " is not a regular file");
    // Zero means the end was reached; -1 discards the part already read.
    if (read < 0)
        throw EServerConfig("cannot read the " + what + " file " + file.string());
    return text;
}
