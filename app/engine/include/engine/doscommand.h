#pragma once

#include "engine/childprocess.h"
#include "norr/errors.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

class EDosCommand : public norr::Exception {
public:
    using norr::Exception::Exception;
};

// Runs one console command line at a time as a hidden child process. Each run has a worker
// thread, which starts the child, waits for its end or a stop request and ends it, and a reader
// thread, which drains its output. The end of a run is handed to the user-interface thread;
// only once it has been handled there is the runner idle again.
class TDosCommand {
public:
    // Queues a call to be run later on the user-interface thread.
    using Poster = std::function<void(std::function<void()> call)>;
    // Shows the runner's own error box: the failure's kind name, CR LF, its message.
    using ErrorBox = std::function<void(const std::u16string& text)>;
    // Told on the user-interface thread, once the runner is idle, whether Stop asked for the end.
    using EndHandler = std::function<void(bool stopAsked)>;

    TDosCommand(Poster post, ErrorBox errorBox);
    // Ends a run as Stop does and waits until its child is gone; a pending end is dropped.
    ~TDosCommand();
    TDosCommand(const TDosCommand&) = delete;
    TDosCommand& operator=(const TDosCommand&) = delete;

    // The program a run starts: exactly this file, whatever the command line's first token says.
    const std::u16string& ApplicationName() const { return FApplicationName; }
    void SetApplicationName(std::u16string program) { FApplicationName = std::move(program); }
    const std::u16string& CommandLine() const { return FCommandLine; }
    void SetCommandLine(std::u16string commandLine) { FCommandLine = std::move(commandLine); }

    // Hands the launch to a new worker and returns at once, before the child exists. Throws
    // EDosCommand while a run is busy (running or ending) or when the command line is empty.
    void Execute();
    // Asks a busy run to end and returns at once; does nothing when idle.
    void Stop();

    void SetOnRunEnded(EndHandler handler) { FOnRunEnded = std::move(handler); }

private:
    struct TRun;
    static void Work(std::shared_ptr<TRun> run);
    void FinishRun(const std::u16string& failure);

    Poster FPost;
    ErrorBox FErrorBox;
    EndHandler FOnRunEnded;
    std::u16string FApplicationName;
    std::u16string FCommandLine;
    TInterrupt FStopRequest;
    std::shared_ptr<TRun> FRun; // set while busy
    std::thread FWorker;
    bool FStopAsked = false;
};
