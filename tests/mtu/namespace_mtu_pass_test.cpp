// A real MTU pass with the real runner and `ip`, inside a network namespace that the test
// creates and removes: this machine's own adapters are never touched.
#include "mtu/mtu_pass.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::u16string Wide(const std::string& text) {
    return {text.begin(), text.end()};
}

// Runs work on a thread of its own that has entered the namespace, and only after checking
// that it really is inside; children started there inherit the namespace. False when the
// namespace could not be entered (work did not run).
template <class Work> bool InNamespace(const fs::path& namespaceFile, Work work) {
    bool entered = false;
    std::thread([&] {
        const int handle = open(namespaceFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (handle < 0)
            return;
        struct stat wanted {};
        struct stat current {};
        if (setns(handle, CLONE_NEWNET) == 0 && fstat(handle, &wanted) == 0 &&
            stat("/proc/thread-self/ns/net", &current) == 0 && wanted.st_dev == current.st_dev &&
            wanted.st_ino == current.st_ino) {
            entered = true;
            work();
        }
        close(handle);
    }).join();
    return entered;
}

// The MTU of a link in the calling thread's namespace; -1 when it cannot be read.
int LinkMTU(const char* link) {
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return -1;
    ifreq request{};
    std::snprintf(request.ifr_name, IFNAMSIZ, "%s", link);
    const int result = ioctl(probe, SIOCGIFMTU, &request);
    close(probe);
    return result == 0 ? request.ifr_mtu : -1;
}

// A namespace of the test's own, removed again however the test ends.
class TestNamespace {
public:
    explicit TestNamespace(std::u16string ip)
        : FIp(std::move(ip)),
          FName("veilgate-mtu-" + std::to_string(getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {
        if (!fs::exists(File()))
            RunHiddenAndWait(FIp, u"netns add " + Wide(FName));
    }
    ~TestNamespace() {
        if (fs::exists(File()))
            RunHiddenAndWait(FIp, u"netns delete " + Wide(FName));
    }
    TestNamespace(const TestNamespace&) = delete;
    TestNamespace& operator=(const TestNamespace&) = delete;

    fs::path File() const { return fs::path("/run/netns") / FName; }
    bool Exists() const { return fs::exists(File()); }

    // A link without hardware behind it: a dummy where the kernel offers one, else a veth pair.
    bool AddLink(const std::string& link) {
        RunHiddenAndWait(FIp, u"-n " + Wide(FName) + u" link add " + Wide(link) + u" type dummy");
        if (HasLink(link))
            return true;
        RunHiddenAndWait(FIp, u"-n " + Wide(FName) + u" link add " + Wide(link) +
                                  u" type veth peer name " + Wide(link) + u"peer");
        return HasLink(link);
    }

private:
    bool HasLink(const std::string& link) const {
        bool found = false;
        InNamespace(File(), [&] { found = if_nametoindex(link.c_str()) != 0; });
        return found;
    }

    std::u16string FIp;
    std::string FName;
};

// Yields one link of the calling thread's namespace, looked up by name there.
class OneLinkListing final : public AdapterListing {
public:
    explicit OneLinkListing(const std::string& link)
        : FIndex(Wide(std::to_string(if_nametoindex(link.c_str())))) {}

    std::optional<Adapter> Next() override {
        if (FDone)
            return std::nullopt;
        FDone = true;
        return Adapter{u"Acme Gigabit Ethernet", FIndex};
    }

private:
    std::u16string FIndex;
    bool FDone = false;
};

TEST(NamespaceMTUPassTest, SetsAndRestoresTheMTUOfALink) {
    if (geteuid() != 0)
        GTEST_SKIP() << "creating a network namespace needs root";
    // The pass's own lookup of the tool; the MTU and index do not matter here.
    const std::u16string ip = SystemMTUCommand(u"", 0).Program;
    if (ip.empty())
        GTEST_SKIP() << "no ip program in the system folders";
    TestNamespace space(ip);
    if (!space.Exists())
        GTEST_SKIP() << "network namespaces are not supported here";
    if (!space.AddLink("vg0"))
        GTEST_SKIP() << "neither dummy nor veth links can be created here";

    int afterStart = 0;
    int afterStop = 0;
    const bool entered = InNamespace(space.File(), [&] {
        SystemHiddenRunner runner;
        OneLinkListing startListing("vg0");
        RunMTUPass(200, startListing, runner, SystemMTUCommand);
        afterStart = LinkMTU("vg0");
        OneLinkListing stopListing("vg0");
        RunMTUPass(1500, stopListing, runner, SystemMTUCommand);
        afterStop = LinkMTU("vg0");
    });
    ASSERT_TRUE(entered) << "could not enter the test's namespace";
    EXPECT_EQ(afterStart, 200);
    EXPECT_EQ(afterStop, 1500);
}

} // namespace
