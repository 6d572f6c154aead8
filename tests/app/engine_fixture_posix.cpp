#include "engine_fixture.h"

#include <exception>
#include <fstream>
#include <linux/capability.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

bool ProcessGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself contain one, so the last one counts:
    // in "12 (a) b) Z 1" the state is two characters after it.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

std::u16string NotAProgramText() {
    return u"Permission denied";
}

bool ReadReportHead(std::istream& in, TEngineReport& report) {
    int leader = 0;
    int first = 0;
    if (!(in >> report.Pid >> leader >> first >> report.Descendant))
        return false;
    report.SessionLeader = leader == 1;
    report.FirstInNamespace = first == 1;
    return true;
}

namespace {

// Drops CAP_SYS_ADMIN from the calling thread: from its bounding set for the programs it starts,
// from its own sets for itself and the threads it starts.
bool DropNamespaceRights() {
    if (prctl(PR_CAPBSET_DROP, CAP_SYS_ADMIN, 0, 0, 0) != 0)
        return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits the sets into two 32-bit words; CAP_SYS_ADMIN, number 21,
    // is bit 21 of word 0.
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
    // Capabilities belong to a thread, so the caller keeps its own. Joining at once keeps the
    // captured references valid.
    std::thread([&] {
        dropped = DropNamespaceRights();
        if (!dropped)
            return;
        try {
            call();
        } catch (...) {
            // An exception leaving the thread function would terminate the program; it is carried
            // over to the caller instead.
            failure = std::current_exception();
        }
    }).join();
    if (!dropped)
        throw std::runtime_error("could not give up CAP_SYS_ADMIN");
    if (failure)
        std::rethrow_exception(failure);
}
