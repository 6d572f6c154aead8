#include "engine_fixture.h"

#include "norr/codepage.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <linux/capability.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool ProcessGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEngineFolder::TEngineFolder() {
    std::string pattern = (fs::temp_directory_path() / "veilgate-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    FFolder = fs::path(pattern) / fs::u8path("엔진 폴더");
    fs::create_directories(Engine().parent_path());
}

TEngineFolder::~TEngineFolder() {
    std::error_code ignored;
    fs::remove_all(FFolder.parent_path(), ignored);
}

fs::path TEngineFolder::Engine() const {
    return FFolder / "vendor" / "x86_64" / "goodbyedpi.exe";
}

std::u16string TEngineFolder::EngineText() const {
    return norr::DecodeUTF8(Engine().string());
}

std::u16string TEngineFolder::FolderText() const {
    return norr::DecodeUTF8(FFolder.string() + "/");
}

void TEngineFolder::PlaceFakeEngine() const {
    Remove();
    fs::copy_file(FAKE_ENGINE, Engine());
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
    fs::remove(Engine().string() + ".report");
}

std::optional<TEngineReport> TEngineFolder::Report() const {
    std::ifstream in(Engine().string() + ".report", std::ios::binary);
    if (!in)
        return std::nullopt;
    TEngineReport report;
    int leader = 0;
    int first = 0;
    in >> report.Pid >> leader >> first >> report.Descendant;
    in.ignore(1);
    report.SessionLeader = leader == 1;
    report.FirstInNamespace = first == 1;
    std::string argument;
    while (std::getline(in, argument, '\0'))
        report.Arguments.push_back(argument);
    return report;
}

TEngineReport TEngineFolder::WaitForReport() const {
    std::optional<TEngineReport> report;
    if (!WaitUntil([&] { return (report = Report()).has_value(); }))
        throw std::runtime_error("the engine never reported");
    return *report;
}

std::u16string TEngineFolder::CommandLine(const std::u16string& option) const {
    return u"\"" + EngineText() + u"\" " + option;
}

TDosCommand::Poster TUIQueue::Poster() {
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
        calls.swap(FCalls);
    }
    for (auto& call : calls)
        call();
}

bool TUIQueue::RunUntil(const std::function<bool()>& condition, std::chrono::seconds timeout) {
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

namespace {

// Drops CAP_SYS_ADMIN from the calling thread: from its bounding set for the programs it starts,
// from its own sets for itself and the threads it starts.
bool DropNamespaceRights() {
    if (prctl(PR_CAPBSET_DROP, CAP_SYS_ADMIN, 0, 0, 0) != 0)
        return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[2]{};
    if (syscall(SYS_capget, &header, sets) != 0)
        return false;
    __user_cap_data_struct& word = sets[CAP_SYS_ADMIN / 32];
    const unsigned keep = ~(1U << (CAP_SYS_ADMIN % 32));
    word.effective &= keep;
    word.permitted &= keep;
    word.inheritable &= keep;
    return syscall(SYS_capset, &header, sets) == 0;
}

} // namespace

void RunWithoutNamespaceRights(const std::function<void()>& call) {
    bool dropped = false;
    std::exception_ptr failure;
    std::thread([&] {
        dropped = DropNamespaceRights();
        if (!dropped)
            return;
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (!dropped)
        throw std::runtime_error("could not give up CAP_SYS_ADMIN");
    if (failure)
        std::rethrow_exception(failure);
}
