#include "engine/doscommand.h"

#include "norr/codepage.h"

#include <condition_variable>
#include <mutex>

namespace {

std::u16string FromSystemText(const char* text) {
    return norr::DecodeCodePage(text, norr::CodePageUTF8);
}

// The runner's own error text: kind name, CR LF, message.
std::u16string DescribeFailure(const ELaunchError& error, const std::u16string& commandLine) {
    const std::u16string systemText = FromSystemText(error.what());
    if (error.Stage() == ELaunchError::TStage::Pipe)
        return u"ECreatePipeError\r\nError creating Pipe: " + systemText;
    return u"ECreateProcessError\r\nError creating Process: " + commandLine + u" - (" + systemText +
           u")";
}

} // namespace

// What a run's worker shares with its runner and with the end notification it posts. The runner
// may be gone before the notification runs: then Owner is null and the notification is dropped.
struct TDosCommand::TRun {
    std::u16string ApplicationName;
    std::u16string CommandLine;
    Poster Post;
    const TInterrupt* StopRequest;

    std::mutex Lock;
    std::condition_variable Changed;
    TDosCommand* Owner; // null once the runner is destroyed
    bool Handled = false;
};

TDosCommand::TDosCommand(Poster post, ErrorBox errorBox)
    : FPost(std::move(post)), FErrorBox(std::move(errorBox)) {}

TDosCommand::~TDosCommand() {
    if (!FRun)
        return;
    Stop();
    {
        std::lock_guard lock(FRun->Lock);
        FRun->Owner = nullptr;
    }
    FRun->Changed.notify_all();
    FWorker.join();
}

void TDosCommand::Execute() {
    if (FRun)
        throw EDosCommand("DosCommand still running");
    if (FCommandLine.empty())
        throw EDosCommand("No Commandline to execute");
    FStopRequest.Reset();
    FStopAsked = false;
    auto run = std::make_shared<TRun>();
    run->ApplicationName = FApplicationName;
    run->CommandLine = FCommandLine;
    run->Post = FPost;
    run->StopRequest = &FStopRequest;
    run->Owner = this;
    FWorker = std::thread(Work, run);
    FRun = std::move(run);
}

void TDosCommand::Stop() {
    if (!FRun)
        return;
    FStopAsked = true;
    FStopRequest.Raise();
}

void TDosCommand::Work(std::shared_ptr<TRun> run) {
    std::u16string failure;
    if (!run->StopRequest->IsRaised()) {
        try {
            TChildProcess child(run->ApplicationName, run->CommandLine);
            std::thread reader([&child] { child.DrainOutput(); });
            child.WaitForEnd(*run->StopRequest);
            child.Terminate();
            child.StopDraining();
            reader.join();
        } catch (const ELaunchError& error) {
            failure = DescribeFailure(error, run->CommandLine);
        } catch (const std::exception& error) {
            // No thread for the reader, or the like: report it as the launch failing.
            failure = DescribeFailure(ELaunchError(ELaunchError::TStage::Process, error.what()),
                                      run->CommandLine);
        }
    }
    run->Post([run, failure] {
        TDosCommand* owner;
        {
            std::lock_guard lock(run->Lock);
            owner = run->Owner;
        }
        if (owner)
            owner->FinishRun(failure);
    });
    std::unique_lock lock(run->Lock);
    run->Changed.wait(lock, [&run] { return run->Handled || run->Owner == nullptr; });
}

// The end notification, on the user-interface thread.
void TDosCommand::FinishRun(const std::u16string& failure) {
    if (!failure.empty() && FErrorBox)
        FErrorBox(failure);
    {
        std::lock_guard lock(FRun->Lock);
        FRun->Handled = true;
    }
    FRun->Changed.notify_all();
    FWorker.join();
    FRun.reset();
    if (FOnRunEnded)
        FOnRunEnded(FStopAsked);
}
