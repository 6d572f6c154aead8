#pragma once

#include "engine/doscommand.h"

#include <cstdint>
#include <functional>
#include <string>

// Switches circumvention on and off: the engine through the runner when its file is present,
// else the MTU pass. Holds the main window's engine fields.
class TEngineLauncher {
public:
    using PresenceTest = std::function<bool(const std::u16string& path)>;
    using MTUPass = std::function<void(int32_t MTU)>;

    static constexpr int32_t DefaultMTU = 200;
    static constexpr int32_t RestoredMTU = 1500;

    TEngineLauncher(TDosCommand& runner, PresenceTest enginePresent, MTUPass mtuPass);

    // Launches the engine (returning before it runs) or runs the MTU pass with MTUSize, then
    // sets IsRun. A busy runner's error propagates and leaves IsRun as it was.
    void Start();
    // Undoes what the last Start did (ends the run, or restores 1500); without one, the engine
    // file decides. Clears IsRun. Never fails outward.
    void Stop();
    // The runner's run ended without Stop asking for it: nothing is running any more.
    void RunEndedUnasked();

    const std::u16string& GoodbyeDPI() const { return FGoodbyeDPI; }
    void SetGoodbyeDPI(std::u16string path) { FGoodbyeDPI = std::move(path); }
    const std::u16string& GoodByeDPI_Option() const { return FGoodByeDPI_Option; }
    void SetGoodByeDPI_Option(std::u16string option) { FGoodByeDPI_Option = std::move(option); }
    int32_t MTUSize() const { return FMTUSize; }
    void SetMTUSize(int32_t size) { FMTUSize = size; }
    bool IsRun() const { return FIsRun; }
    void SetIsRun(bool isRun) { FIsRun = isRun; }

private:
    enum class TMethod { None, Engine, MTU };

    TDosCommand& FRunner;
    PresenceTest FEnginePresent;
    MTUPass FMTUPass;
    TMethod FLastStart = TMethod::None;

    std::u16string FGoodbyeDPI;
    std::u16string FGoodByeDPI_Option;
    int32_t FMTUSize = DefaultMTU;
    bool FIsRun = false;
};
