/*
 * Renders a notice by running a separate program and feeding it the text through a pipe.
 * SaveNoticePreview starts the tool with the pipe's read end as its standard input, writes the
 * notice, closes the write end and then waits. That close has to precede the wait, since the tool
 * sees the end of its input only when no write end is left open.
 */
#include "notice_preview.h"

#include "server_config.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Beside the running program, never through PATH.
std::filesystem::path PreviewTool() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path() /
           "veilgate-notice-preview";
}

void WriteAll(int descriptor, const std::string& bytes) {
    for (size_t written = 0; written < bytes.size();) {
        const auto wrote = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return; // the tool has gone: its exit code tells
        // A write may take just part of the bytes, so the next one starts where this one ended.
        written += static_cast<size_t>(wrote);
    }
}

int WaitForExit(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    // A tool killed by a signal has no exit code; -1 makes the caller count it as failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool, reading the notice from the pipe `input` as its standard input.
pid_t StartTool(const std::filesystem::path& tool, const std::filesystem::path& png, int input) {
    // posix_spawn wants pointers to writable characters, so the three texts stay in named strings
    // that outlive the call.
    std::string program = tool.string();
    std::string dash = "-";
    std::string picture = png.string();
    char* arguments[] = {program.data(), dash.data(), picture.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    pid_t child = -1;
    // The error number comes back as the result, not in errno, hence strerror(failed) below.
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw EServerConfig("cannot start " + program + ": " + std::strerror(failed));
    return child;
}

} // namespace

void SaveNoticePreview(const std::string& notice, const std::filesystem::path& png) {
    const auto tool = PreviewTool();
    int input[2];
    // Close-on-exec keeps the tool from inheriting the write end and so waiting for itself; the
    // copy made by dup2 stays open across the exec.
    if (::pipe2(input, O_CLOEXEC) != 0)
        throw EServerConfig("cannot start " + tool.string() + ": " + std::strerror(errno));
    pid_t child = -1;
    try {
        child = StartTool(tool, png, input[0]);
    } catch (...) {
        ::close(input[0]);
        ::close(input[1]);
        throw;
    }
    ::close(input[0]);
    // A tool that ends before reading everything says why itself; no signal ends this program.
    std::signal(SIGPIPE, SIG_IGN);
    WriteAll(input[1], notice);
    ::close(input[1]);
    if (WaitForExit(child) != 0)
        throw EServerConfig("cannot write the preview " + png.string());
}
