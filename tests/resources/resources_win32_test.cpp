/*
 * Reads the resources built into a carrier program and compares them with what Windows should find
 * there: manifest, icon and version data. The fixture maps the carrier for the manifest and icon
 * tests, while the version test asks the system by file path and needs no loaded module.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

namespace {

// The build supplies the path as a narrow literal; each char is widened by itself, which holds for
// ASCII paths.
std::wstring CarrierPath() {
    const std::string path = RESOURCE_CARRIER;
    return {path.begin(), path.end()};
}

// The carrier loaded as data only: none of its code runs and its manifest asks for nothing.
class ResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        FModule = LoadLibraryExW(CarrierPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // A fatal failure in SetUp keeps the test body from running, so Resource never searches a
        // null module, which would mean the test program itself.
        ASSERT_NE(FModule, nullptr) << GetLastError();
    }
    void TearDown() override { FreeLibrary(FModule); }

    std::string Resource(const wchar_t* name, const wchar_t* type) const {
        const HRSRC found = FindResourceW(FModule, name, type);
        // A resource that is not there gives an empty string; callers check the size before they
        // look inside.
        if (found == nullptr)
            return {};
        const HGLOBAL loaded = LoadResource(FModule, found);
        // Copies the bytes with their explicit length, as binary resources contain zeros. The
        // locked memory belongs to the module and needs no release of its own.
        return {static_cast<const char*>(LockResource(loaded)), SizeofResource(FModule, found)};
    }

    HMODULE FModule = nullptr;
};

TEST_F(ResourcesTest, ManifestAsksForAdministratorRightsPerMonitorDPIAndCommonControls6) {
    // Number 1 is where Windows looks for the manifest of a program.
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_FALSE(manifest.empty());
    for (const char* part :
         {R"(level="requireAdministrator" uiAccess="false")", ">true/pm</dpiAware>",
          ">PerMonitorV2</dpiAwareness>",
          R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
          "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST_F(ResourcesTest, MainIconIsOne48PixelImageIn32BitColour) {
    const std::string group = Resource(L"MAINICON", RT_GROUP_ICON);
    // GRPICONDIR: reserved, type, count; then one GRPICONDIRENTRY per image.
    ASSERT_GE(group.size(), 6u + 14u);
    // The count follows two 16-bit fields, hence offset 4.
    const auto count = *reinterpret_cast<const WORD*>(group.data() + 4);
    EXPECT_EQ(count, 1);
    // The first entry begins right after the 6 byte header. In it, four single bytes and the
    // 16-bit plane count come before the bit depth, which puts that at offset 6.
    const auto* entry = reinterpret_cast<const unsigned char*>(group.data() + 6);
    EXPECT_EQ(entry[0], 48);                                  // width
    EXPECT_EQ(entry[1], 48);                                  // height
    EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32); // bits per pixel
}

TEST(VersionResource, SaysVeilgate1000) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(CarrierPath().c_str(), &ignored);
    ASSERT_NE(size, 0u);
    std::string data(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(CarrierPath().c_str(), 0, size, data.data()));
    // Points into data after the query, as value does below, so data has to outlive both.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first: minor 0, major 1. With the lower half 0 this is version
    // 1.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    for (const wchar_t* name : {L"FileDescription", L"ProductName"}) {
        wchar_t* value = nullptr;
        // The string table is addressed by language and code page in hexadecimal: 0412 is Korean,
        // 04B0 is 1200, UTF-16. A table under another language would not be found.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041204B0\\") + name;
        ASSERT_TRUE(
            VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_EQ(std::wstring(value), L"Veilgate");
    }
}

} // namespace
