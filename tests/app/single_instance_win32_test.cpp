#include "platform/single_instance.h"

#include <windows.h>

#include <functional>
#include <gtest/gtest.h>
#include <sddl.h>
#include <string>
#include <winternl.h>

extern "C" NTSTATUS NTAPI NtCreateSymbolicLinkObject(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES,
                                                     PUNICODE_STRING);

namespace {

// Wine has no private namespaces: there the instance's record is this section of the session.
const wchar_t RecordName[] = L"Veilgate.SingleInstance";

std::wstring SessionObjects() {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return L"\\Sessions\\" + std::to_wstring(session) + L"\\BaseNamedObjects\\";
}

HANDLE CreateSection(const std::wstring& security, const wchar_t* name) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(security.c_str(), SDDL_REVISION_1,
                                                         &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE section =
        CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, 64, name);
    LocalFree(descriptor);
    return section;
}

// What a process without administrator rights creates: an object owned by its user.
HANDLE OwnedByOrdinaryUser() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    alignas(TOKEN_USER) BYTE buffer[256];
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    wchar_t* user = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &user);
    const std::wstring security = L"O:" + std::wstring(user) + L"D:(A;;GA;;;WD)";
    LocalFree(user);
    return CreateSection(security, (L"Local\\" + std::wstring(RecordName)).c_str());
}

// A symbolic link of the record's name, which any process of the session may make, leading to
// an object the administrators own: it must not pass for a running Veilgate.
HANDLE LinkToAnAdministratorsObject() {
    static HANDLE target = CreateSection(L"O:BAD:P(A;;GA;;;BA)(A;;GA;;;SY)", L"Local\\Elsewhere");
    std::wstring link = SessionObjects() + RecordName;
    std::wstring destination = SessionObjects() + L"Elsewhere";
    UNICODE_STRING linkName, destinationName;
    RtlInitUnicodeString(&linkName, link.c_str());
    RtlInitUnicodeString(&destinationName, destination.c_str());
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &linkName, 0, nullptr, nullptr);
    HANDLE handle = nullptr;
    const NTSTATUS status = NtCreateSymbolicLinkObject(&handle, 0xF0001 /* all access */,
                                                       &attributes, &destinationName);
    return target && status == 0 ? handle : nullptr;
}

// One program: the instance it claims is held until it ends, so the names taken first come
// before the program's own claims.
TEST(SingleInstance, ANameTakenFirstWithoutAdministratorRightsNeitherStopsNorFakesTheFirstStart) {
    const struct {
        const char* what;
        std::function<HANDLE()> take;
    } squatters[] = {
        {"a record owned by an ordinary user", OwnedByOrdinaryUser},
        {"a symbolic link to an object of the administrators", LinkToAnAdministratorsObject},
    };
    for (const auto& squatter : squatters) {
        const HANDLE taken = squatter.take();
        ASSERT_NE(taken, nullptr) << squatter.what;
        EXPECT_TRUE(ClaimSingleInstance()) << squatter.what;
        CloseHandle(taken);
    }

    EXPECT_TRUE(ClaimSingleInstance()) << "the first start";
    EXPECT_FALSE(ClaimSingleInstance()) << "a later start while the first runs";
}

} // namespace
