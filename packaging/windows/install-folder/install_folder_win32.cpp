#include "folder_rules.h"
#include "folder_system_win32.h"
#include "install_folder.h"

#include <memory>
#include <sddl.h>

namespace installfolder {

namespace {

// Owned by the Administrators group; administrators and SYSTEM: full control, users: read and
// run; for the folder and everything in it, inheriting nothing from above.
const wchar_t LockedSecurity[] = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
// What the install keeps: owned by the Administrators group, its permissions those the folder
// gives, none of its own.
const wchar_t InheritingSecurity[] = L"O:BAD:";

// How many entries a refusal names at the most; the installer shows them in a message.
constexpr std::size_t Named = 8;

class TDescriptorText {
public:
    explicit TDescriptorText(const wchar_t* text) {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &FDescriptor,
                                                             nullptr);
    }
    ~TDescriptorText() { LocalFree(FDescriptor); }
    TDescriptorText(const TDescriptorText&) = delete;
    TDescriptorText& operator=(const TDescriptorText&) = delete;

    PSECURITY_DESCRIPTOR Get() const { return FDescriptor; }

private:
    PSECURITY_DESCRIPTOR FDescriptor = nullptr;
};

// UTF-16 lines on the standard output, which the installer reads as such by their byte-order
// mark.
class TOutput {
public:
    void Line(const std::wstring& text) {
        std::wstring line = (FStarted ? L"" : L"\xFEFF") + text + L"\r\n";
        FStarted = true;
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(),
                  static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    }

    // A refusal and what it is about.
    int Refuse(TResult result, const std::vector<std::wstring>& about) {
        for (std::size_t index = 0; index < about.size() && index < Named; ++index)
            Line(about[index]);
        if (about.size() > Named)
            Line(L"...");
        return result;
    }

private:
    bool FStarted = false;
};

struct TRequest {
    bool Take = false;
    std::wstring Folder;
    bool Registered = false;
    std::wstring FilesKey;
};

bool Parse(const std::vector<std::wstring>& arguments, TRequest& request) {
    if (arguments.size() != 2 && arguments.size() != 4)
        return false;
    if (arguments[0] != L"check" && arguments[0] != L"take")
        return false;
    request.Take = arguments[0] == L"take";
    request.Folder = arguments[1];
    if (arguments.size() == 4) {
        if (arguments[2] != L"--registered")
            return false;
        request.Registered = true;
        request.FilesKey = arguments[3];
    }
    return true;
}

class TFolderTool {
public:
    TFolderTool(const TRequest& request, const std::wstring& folder, const TOptions& options,
                TOutput& output)
        : FRequest(request), FFolder(folder), FOptions(options), FOutput(output),
          FAlsoTrusted(OwnerOfOwnFolders()) {}

    int Run();

private:
    int CheckPath(std::size_t& existing);
    int CheckContents(const std::vector<TStep>& plan);
    std::vector<TStep> Plan() const;
    std::unique_ptr<TSecurityHandle> Lock(std::size_t existing);
    void Carry(const std::vector<TStep>& plan);
    std::wstring Full(const std::wstring& relative) const { return FFolder + L'\\' + relative; }
    std::vector<std::wstring> OwnerOfOwnFolders() const;
    void Applying(const std::wstring& path, SECURITY_INFORMATION set,
                  const TDescriptorText& security) const {
        if (FOptions.Applying)
            FOptions.Applying(path, set, security.Get());
    }

    const TRequest& FRequest;
    const std::wstring FFolder;
    const TOptions& FOptions;
    TOutput& FOutput;
    TDescriptorText FLocked{LockedSecurity};
    TDescriptorText FInheriting{InheritingSecurity};
    // Trusted as owner besides the administrators, SYSTEM and TrustedInstaller.
    const std::vector<std::wstring> FAlsoTrusted;
};

// The owner this system gives a folder that the tool makes for the Administrators group, beside
// itself (where only administrators can put anything): that group on Windows, which the rules
// trust anyway; Wine, which keeps no owners, names its one user instead, who is the
// administrator there. Nothing more is trusted when that cannot be learnt.
std::vector<std::wstring> TFolderTool::OwnerOfOwnFolders() const {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring program(self, length);
    const std::size_t end = program.rfind(L'\\');
    if (!length || length == MAX_PATH || end == std::wstring::npos)
        return {};
    const std::wstring probe =
        program.substr(0, end) + L"\\owner-" + std::to_wstring(GetCurrentProcessId());
    try {
        if (!CreateFolder(probe, FLocked.Get()))
            return {};
        const TFound found = Inspect(probe);
        RemoveEntry(probe);
        return found.Error ? std::vector<std::wstring>() : std::vector{found.Descriptor.Owner};
    } catch (const TSystemError&) {
        return {};
    }
}

// Every folder on the way and the folder itself: real folders that only the trusted can
// change. Existing: how many of them are there, from the root on; the rest is made here.
int TFolderTool::CheckPath(std::size_t& existing) {
    const std::vector<std::wstring> folders = PathFolders(FFolder);
    for (existing = 0; existing < folders.size(); ++existing) {
        const std::size_t index = existing;
        const TFound found = Inspect(folders[index]);
        if (!found.Exists)
            return Done;
        if (found.Error)
            return FOutput.Refuse(Failed, {folders[index] + L": " + std::to_wstring(found.Error)});
        if (found.Link)
            return FOutput.Refuse(Linked, {folders[index]});
        if (!found.Folder)
            return FOutput.Refuse(NotAFolder, {folders[index]});
        if (OthersMayChange(found.Descriptor, index == 0, FAlsoTrusted))
            return FOutput.Refuse(OthersMayChangeIt, {folders[index]});
    }
    return Done;
}

std::vector<TStep> TFolderTool::Plan() const {
    TRelativePaths earlierFiles;
    if (FRequest.Registered)
        for (const std::wstring& name : ValueNames(FRequest.FilesKey))
            earlierFiles.Add(name);
    return PlanTake(
        [this](const std::wstring& relative) {
            return ListFolder(relative.empty() ? FFolder : Full(relative));
        },
        earlierFiles);
}

// A folder that holds no install takes nothing but vendor\; what is kept must be the
// administrators' already.
int TFolderTool::CheckContents(const std::vector<TStep>& plan) {
    std::vector<std::wstring> removed, untrusted;
    for (const TStep& step : plan) {
        if (!step.Keep) {
            removed.push_back(step.Path);
            continue;
        }
        const TFound found = Inspect(Full(step.Path));
        if (found.Error || OthersMayChange(found.Descriptor, false, FAlsoTrusted))
            untrusted.push_back(step.Path);
    }
    if (!FRequest.Registered && HoldsPortableCopy(plan))
        return FOutput.Refuse(PortableCopy, {});
    if (!FRequest.Registered && !removed.empty())
        return FOutput.Refuse(OtherFiles, removed);
    if (!untrusted.empty())
        return FOutput.Refuse(OthersMayChangeIt, untrusted);
    return Done;
}

// The folders of the path missing when it was checked are made locked, each by the tool itself;
// an existing folder is locked in place and stays open, so that nobody can rename it while the
// tool works.
std::unique_ptr<TSecurityHandle> TFolderTool::Lock(std::size_t existing) {
    const std::vector<std::wstring> folders = PathFolders(FFolder);
    if (existing < folders.size()) {
        for (std::size_t index = existing; index < folders.size(); ++index) {
            const std::wstring& folder = folders[index];
            Applying(folder,
                     OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                         PROTECTED_DACL_SECURITY_INFORMATION,
                     FLocked);
            if (!CreateFolder(folder, FLocked.Get()))
                throw TSystemError{folder, ERROR_ALREADY_EXISTS}; // someone was quicker
        }
        return nullptr;
    }
    auto folder = std::make_unique<TSecurityHandle>(FFolder, true);
    if (!folder->RealFolder() || OthersMayChange(folder->Describe(), false, FAlsoTrusted))
        throw TSystemError{FFolder, ERROR_ACCESS_DENIED}; // changed since it was checked
    const SECURITY_INFORMATION set = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                     PROTECTED_DACL_SECURITY_INFORMATION;
    Applying(FFolder, set, FLocked);
    folder->Apply(set, FLocked.Get());
    return folder;
}

// Removes what the plan does not keep and gives what it keeps the folder's permissions,
// folders before what they hold.
void TFolderTool::Carry(const std::vector<TStep>& plan) {
    for (const TStep& step : plan) {
        if (step.Keep)
            continue;
        RemoveEntry(Full(step.Path));
        FOutput.Line(step.Path);
    }
    const SECURITY_INFORMATION set = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                     UNPROTECTED_DACL_SECURITY_INFORMATION;
    for (auto step = plan.rbegin(); step != plan.rend(); ++step) {
        if (!step->Keep)
            continue;
        const TSecurityHandle kept(Full(step->Path), false);
        Applying(Full(step->Path), set, FInheriting);
        kept.Apply(set, FInheriting.Get());
    }
}

int TFolderTool::Run() {
    std::size_t existing = 0;
    if (const int refused = CheckPath(existing))
        return refused;
    const bool exists = existing == PathFolders(FFolder).size();
    if (exists)
        if (const int refused = CheckContents(Plan()))
            return refused;
    if (!FRequest.Take)
        return Done;
    const std::unique_ptr<TSecurityHandle> locked = Lock(existing);
    if (!exists)
        return Done;
    // Only now nobody else can add anything: this is what is there.
    const std::vector<TStep> plan = Plan();
    if (const int refused = CheckContents(plan))
        return refused;
    Carry(plan);
    return Done;
}

} // namespace

int Run(const std::vector<std::wstring>& arguments, const TOptions& options) {
    TRequest request;
    if (!Parse(arguments, request))
        return Usage;
    const std::wstring folder = FullFolderPath(request.Folder);
    TOutput output;
    if (folder.empty())
        return output.Refuse(NotAFolder, {request.Folder});
    try {
        return TFolderTool(request, folder, options, output).Run();
    } catch (const TSystemError& failure) {
        return output.Refuse(Failed, {failure.Path + L": " + std::to_wstring(failure.Error)});
    }
}

} // namespace installfolder
