// The routes by which an address reaches the shell, with a URL scheme of the test's own whose
// handler records what it was given.
#include "opener/open_with_shell.h"
#include "process_list_win32.h"
#include "wait_until.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

const wchar_t SchemeKey[] = L"veilgate-shell-test";

// The scheme, registered for this test only, opened by the address recorder.
class TSchemeHandler {
public:
    TSchemeHandler() {
        std::filesystem::remove(Record());
        const std::wstring command = L"\"" + Recorder().wstring() + L"\" \"%1\"";
        Set(L"", L"URL:Veilgate shell test");
        Set(L"", L"URL Protocol", L"");
        Set(L"\\shell\\open\\command", L"", command);
    }
    ~TSchemeHandler() { RegDeleteTreeW(HKEY_CLASSES_ROOT, SchemeKey); }

    // The addresses the recorder got, once `count` of them came or after `seconds`.
    std::vector<std::string> Opened(size_t count, int seconds = 30) const {
        std::vector<std::string> lines;
        WaitUntil(
            [&] {
                lines.clear();
                std::ifstream record(Record());
                for (std::string line; std::getline(record, line);)
                    lines.push_back(line);
                return lines.size() >= count;
            },
            std::chrono::seconds(seconds), std::chrono::milliseconds(100));
        return lines;
    }

private:
    static std::filesystem::path Recorder() { return ADDRESS_RECORDER; }
    static std::filesystem::path Record() { return Recorder().string() + ".opened"; }
    static void Set(const std::wstring& subkey, const wchar_t* name, const std::wstring& value) {
        const std::wstring key = std::wstring(SchemeKey) + subkey;
        ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, value.c_str(),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    static void Set(const std::wstring& subkey, const std::wstring& value) {
        Set(subkey, nullptr, value);
    }
};

std::string ThisProcess() {
    return std::to_string(GetCurrentProcessId());
}

// Also when the process list cannot be had: the test then stays away.
bool ExplorerRuns() {
    const auto processes = ProcessList();
    return !processes || std::any_of(processes->begin(), processes->end(), [](const auto& entry) {
        return _wcsicmp(entry.szExeFile, L"explorer.exe") == 0;
    });
}

// Where a desktop runs (Wine's explorer is one), its shell opens the address: the browser is
// then the desktop's child, not this elevated process's.
TEST(ShellRoutes, TheDesktopsShellOpensTheAddressWhereThereIsADesktop) {
    TSchemeHandler handler;
    EXPECT_TRUE(OpenWithShell(u"veilgate-shell-test:update?v=1"));
    const std::vector<std::string> opened = handler.Opened(1);
    ASSERT_EQ(opened.size(), 1u);
    const std::string prefix = "veilgate-shell-test:update?v=1 ";
    ASSERT_EQ(opened[0].substr(0, prefix.size()), prefix);
    EXPECT_NE(opened[0].substr(prefix.size()), ThisProcess());
}

// The program runs as administrator: a browser it started itself would have those rights. So
// without a desktop shell nothing opens (scripts/testing/windows-sessions runs this where Wine
// starts no explorer).
TEST(ShellRoutes, WithoutADesktopShellNothingOpens) {
    if (ExplorerRuns())
        GTEST_SKIP() << "a desktop shell runs here";
    TSchemeHandler handler;
    EXPECT_FALSE(OpenWithShell(u"veilgate-shell-test:no-desktop"));
    EXPECT_TRUE(handler.Opened(1, 10).empty());
}

} // namespace
