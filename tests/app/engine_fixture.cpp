#include "engine_fixture.h"

#include "norr/codepage.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::u16string PathText(const fs::path& path) {
    // Taken as UTF-8 rather than by string(), whose encoding depends on the platform, so the
    // Korean folder name survives.
    const std::u8string text = path.u8string();
    return norr::DecodeUTF8(std::string(text.begin(), text.end()));
}

} // namespace

TEngineFolder::TEngineFolder(std::u8string_view name)
    : FFolder(FTemporary.Path() / fs::path(name)) {
    fs::create_directories(Engine().parent_path());
}

fs::path TEngineFolder::Engine() const {
    return FFolder / "vendor" / "x86_64" / "goodbyedpi.exe";
}

std::u16string TEngineFolder::EngineText() const {
    return PathText(Engine());
}

std::u16string TEngineFolder::FolderText() const {
    // Appending an empty path adds just the trailing separator.
    return PathText(FFolder / "");
}

void TEngineFolder::PlaceFakeEngine() const {
    // copy_file fails on an existing target, and an old report would pass for the new run's.
    Remove();
    fs::copy_file(fs::path(std::u8string(u8"" FAKE_ENGINE)), Engine());
}

void TEngineFolder::PlaceFile(const std::string& contents, fs::perms perms) const {
    Remove();
    std::ofstream(Engine(), std::ios::binary) << contents;
    fs::permissions(Engine(), perms);
}

void TEngineFolder::PlaceFolder() const {
    Remove();
    fs::create_directory(Engine());
}

void TEngineFolder::Remove() const {
    fs::remove_all(Engine());
    fs::remove(ReportFile());
}

std::optional<TEngineReport> TEngineFolder::Report() const {
    std::ifstream in(ReportFile(), std::ios::binary);
    if (!in)
        return std::nullopt;
    TEngineReport report;
    if (!ReadReportHead(in, report))
        return std::nullopt;
    in.ignore(1);
    std::string argument;
    while (std::getline(in, argument, '\0'))
        report.Arguments.push_back(argument);
    return report;
}

TEngineReport TEngineFolder::WaitForReport() const {
    std::optional<TEngineReport> report;
    // The poll keeps the report it found, so the file is not read again after success.
    if (!WaitUntil([&] { return (report = Report()).has_value(); }))
        throw std::runtime_error("the engine never reported");
    return *report;
}

fs::path TEngineFolder::ReportFile() const {
    fs::path file = Engine();
    file += ".report";
    return file;
}

std::u16string TEngineFolder::CommandLine(const std::u16string& option) const {
    // Appended, not prefixed: MinGW's GCC 12 warns falsely (-Wrestrict) on a literal + string.
    std::u16string line = u"\"";
    line += EngineText();
    return line + u"\" " + option;
}

TDosCommand::Poster TUIQueue::Poster() {
    // The returned function holds a plain pointer to this queue, which must outlive whoever posts
    // through it.
    return [this](std::function<void()> call) {
        {
            std::lock_guard lock(FLock);
            FCalls.push_back(std::move(call));
        }
        FPosted.notify_all();
    };
}

bool TUIQueue::WaitForPending(std::chrono::seconds timeout) {
    std::unique_lock lock(FLock);
    return FPosted.wait_for(lock, timeout, [this] { return !FCalls.empty(); });
}

void TUIQueue::RunPending() {
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard lock(FLock);
        // The calls are taken out first and run unlocked, so one may post another without
        // deadlock; that one waits for the next RunPending.
        calls.swap(FCalls);
    }
    for (auto& call : calls)
        call();
}

bool TUIQueue::RunUntil(const std::function<bool()>& condition, std::chrono::seconds timeout) {
    // One deadline covers all the waits together, however many calls arrive in between.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        {
            std::unique_lock lock(FLock);
            if (!FPosted.wait_until(lock, deadline, [this] { return !FCalls.empty(); }))
                return false;
        }
        RunPending();
    }
    return true;
}
