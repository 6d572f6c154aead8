#pragma once

#include "engine/doscommand.h"
#include "temp_folder.h"
#include "wait_until.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Whether the process is gone (on POSIX: or only a zombie not yet reaped by its new parent).
bool ProcessGone(pid_t pid);

// The system's words for starting a file that is no program.
std::u16string NotAProgramText();

// What the fake engine reported about itself.
struct TEngineReport {
    pid_t Pid = 0;
    bool SessionLeader = false;         // POSIX
    bool FirstInNamespace = false;      // POSIX: the first process of a PID namespace of its own
    std::string ShowWindow;             // Windows: the window state asked for, or "none"
    std::string ConsoleWindow;          // Windows: "present" or "none"
    pid_t Descendant = 0;               // the process it started, if told to
    std::vector<std::string> Arguments; // after the program name, as UTF-8
};

// Reads the report's platform-specific head: process id, what the engine saw of how it was
// started and the process it started. False when the head is not whole: under Wine a report has
// been seen before its contents.
bool ReadReportHead(std::istream& in, TEngineReport& report);

// A folder of its own (by default with a blank and Korean letters in its name) holding the
// program folder layout: <Folder>/vendor/x86_64/goodbyedpi.exe.
class TEngineFolder {
public:
    explicit TEngineFolder(std::u8string_view name = u8"엔진 폴더");

    std::filesystem::path Folder() const { return FFolder; }
    std::filesystem::path Engine() const;
    std::u16string EngineText() const; // Engine() as UTF-16
    std::u16string FolderText() const; // Folder() with a trailing separator, as UTF-16

    void PlaceFakeEngine() const; // a copy of the fake engine program
    void PlaceFile(const std::string& contents, std::filesystem::perms perms) const;
    void PlaceFolder() const;
    void Remove() const;

    std::optional<TEngineReport> Report() const;
    TEngineReport WaitForReport() const; // throws when none arrives in time

    // The command line the launcher builds: the quoted path, a blank, the option string.
    std::u16string CommandLine(const std::u16string& option) const;

private:
    std::filesystem::path ReportFile() const;

    TempFolder FTemporary;
    std::filesystem::path FFolder;
};

// Stands in for the user-interface thread's queue: calls wait until the test runs them.
class TUIQueue {
public:
    TDosCommand::Poster Poster();
    bool WaitForPending(std::chrono::seconds timeout = std::chrono::seconds(30));
    void RunPending();
    // Runs posted calls as they come until the condition holds; false on time-out.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::seconds timeout = std::chrono::seconds(30));

private:
    std::mutex FLock;
    std::condition_variable FPosted;
    std::deque<std::function<void()>> FCalls;
};

// POSIX only: runs the call on a thread of its own that has given up the right to make namespaces
// (CAP_SYS_ADMIN), as a program not run as root lacks it; the threads and programs it starts
// inherit that.
void RunWithoutNamespaceRights(const std::function<void()>& call);
