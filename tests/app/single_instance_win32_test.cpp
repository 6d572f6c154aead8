#include "platform/single_instance.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>
#include <string>

namespace {

// What a process without administrator rights creates: a mutex owned by its user.
HANDLE CreateAsOrdinaryUser(const wchar_t* name) {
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
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(security.c_str(), SDDL_REVISION_1,
                                                         &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE mutex = CreateMutexW(&attributes, FALSE, name);
    LocalFree(descriptor);
    return mutex;
}

// One program: the instance it claims is held until it ends.
TEST(SingleInstance, ANameTakenFirstWithoutAdministratorRightsNeitherStopsNorFakesTheFirstStart) {
    const HANDLE squatter = CreateAsOrdinaryUser(L"Local\\Veilgate.SingleInstance");
    ASSERT_NE(squatter, nullptr);
    EXPECT_TRUE(ClaimSingleInstance());
    CloseHandle(squatter);

    EXPECT_TRUE(ClaimSingleInstance()) << "the first start";
    EXPECT_FALSE(ClaimSingleInstance()) << "a later start while the first runs";
}

} // namespace
