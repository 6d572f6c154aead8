#pragma once

#include "norr/errors.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A console child process with one pipe for its standard input and one shared by its standard
// output and error. The platform file (childprocess_posix.cpp, childprocess_win32.cpp) keeps the
// native handles out of sight.

// The start of a child failed; what() is the system's text for the error.
class ELaunchError : public norr::Exception {
public:
    enum class TStage { Pipe, Process };
    ELaunchError(TStage stage, const std::string& systemText)
        : norr::Exception(systemText), FStage(stage) {}
    TStage Stage() const { return FStage; }

private:
    TStage FStage;
};

// A flag that one thread raises to wake another that waits for a child's end. It stays raised
// until Reset.
class TInterrupt {
public:
    TInterrupt(); // throws norr::Exception when the system has no handle to spare
    ~TInterrupt();
    TInterrupt(const TInterrupt&) = delete;
    TInterrupt& operator=(const TInterrupt&) = delete;

    void Raise() noexcept;          // any thread
    void Reset() noexcept;          // only while nobody waits
    bool IsRaised() const noexcept; // does not block

private:
    friend class TChildProcess;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

class TChildProcess {
public:
    // Starts exactly the given program, never one found by parsing the command line and never
    // through a shell; the command line is what the program is told, its first token standing
    // for the program's name and the rest being its arguments. Hidden, detached from our
    // terminal, in our folder and environment. Throws ELaunchError.
    TChildProcess(std::u16string_view program, std::u16string_view commandLine);
    // Ends and reaps a child that still runs.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Blocks until the child has ended or the interrupt is raised.
    void WaitForEnd(const TInterrupt& interrupt);
    // Ends the child outright, without a chance to clean up, together with the processes it
    // started (on Windows those go at the latest with this object), and reaps it; once it has
    // been reaped, does nothing.
    void Terminate() noexcept;
    // Reads and discards the child's output until the stream ends or StopDraining is called,
    // whoever else still holds the stream's writing end. Meant for a thread of its own.
    void DrainOutput() noexcept;
    // Makes DrainOutput return, also when it has not begun yet; any thread.
    void StopDraining() noexcept;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
