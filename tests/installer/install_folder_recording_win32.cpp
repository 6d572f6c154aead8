// The installer's folder tool as the Wine tests give it to the installer. Wine keeps no owners
// or permissions of files, so what the tool sets is appended to C:\install-folder.log
// ("path<TAB>what<TAB>descriptor"), for the tests to compare with what Windows needs; so is
// where the tool runs from ("path<TAB>tool").
#include "install_folder.h"

#include <windows.h>

#include <sddl.h>

namespace {

void Append(const std::wstring& line) {
    char bytes[4096];
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                         bytes, sizeof bytes, nullptr, nullptr);
    const HANDLE log = CreateFileW(L"C:\\install-folder.log", FILE_APPEND_DATA, FILE_SHARE_READ,
                                   nullptr, OPEN_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(log, bytes, size, &written, nullptr);
    CloseHandle(log);
}

void Record(const std::wstring& path, SECURITY_INFORMATION set, PSECURITY_DESCRIPTOR descriptor) {
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
        nullptr);
    const wchar_t* inheritance = (set & PROTECTED_DACL_SECURITY_INFORMATION)     ? L"protected"
                                 : (set & UNPROTECTED_DACL_SECURITY_INFORMATION) ? L"inheriting"
                                                                                 : L"as given";
    Append(path + L'\t' + inheritance + L'\t' + text + L"\r\n");
    LocalFree(text);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    Append(std::wstring(self) + L"\ttool\r\n");
    installfolder::TOptions options;
    options.Applying = Record;
    return installfolder::Run(std::vector<std::wstring>(argv + 1, argv + argc), options);
}
