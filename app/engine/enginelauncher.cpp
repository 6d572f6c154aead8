#include "engine/enginelauncher.h"

TEngineLauncher::TEngineLauncher(TDosCommand& runner, PresenceTest enginePresent, MTUPass mtuPass)
    : FRunner(runner), FEnginePresent(std::move(enginePresent)), FMTUPass(std::move(mtuPass)) {}

void TEngineLauncher::Start() {
    if (FEnginePresent(FGoodbyeDPI)) {
        // The file just tested is the one that runs; the options only add arguments.
        FRunner.SetApplicationName(FGoodbyeDPI);
        FRunner.SetCommandLine(u"\"" + FGoodbyeDPI + u"\" " + FGoodByeDPI_Option);
        FRunner.Execute();
        FLastStart = TMethod::Engine;
    } else {
        FMTUPass(FMTUSize);
        FLastStart = TMethod::MTU;
    }
    FIsRun = true;
}

void TEngineLauncher::Stop() {
    // The file may have gone or turned up since Start; what Start did is what needs undoing.
    TMethod method = FLastStart;
    if (method == TMethod::None)
        method = FEnginePresent(FGoodbyeDPI) ? TMethod::Engine : TMethod::MTU;
    if (method == TMethod::Engine)
        FRunner.Stop();
    else
        FMTUPass(RestoredMTU);
    FLastStart = TMethod::None;
    FIsRun = false;
}

void TEngineLauncher::RunEndedUnasked() {
    FLastStart = TMethod::None;
    FIsRun = false;
}
