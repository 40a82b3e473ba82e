// What Windows reads from drivane.exe without running it: the icon Explorer, shortcuts and the Startup folder
// show, the version information, and the application manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// LoadLibraryExW wants backslashes; CMake gives the path with slashes.
const std::wstring kProgramPath = [] {
    std::wstring path = L"" DRIVANE_PROGRAM;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}();
const wchar_t* const kProgram = kProgramPath.c_str();

// The resource types, as the W calls take them (the build does not define UNICODE).
const LPCWSTR kIconType = MAKEINTRESOURCEW(3);        // RT_ICON
const LPCWSTR kIconGroupType = MAKEINTRESOURCEW(14);  // RT_GROUP_ICON
const LPCWSTR kManifestType = MAKEINTRESOURCEW(24);   // RT_MANIFEST

class ProgramFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module) {
            FreeLibrary(module);
        }
    }
    std::string Resource(LPCWSTR name, LPCWSTR type) const {
        const HRSRC found = FindResourceW(module, name, type);
        if (!found) {
            return {};
        }
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }
    HMODULE module = nullptr;
};

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The first icon group is the program's icon; every size the shell shows, each one an icon Windows can load.
TEST_F(ProgramFileTest, TheIconHoldsEverySizeFrom16To256) {
    const std::string group = Resource(MAKEINTRESOURCEW(1), kIconGroupType);
    ASSERT_GE(group.size(), 6u);
    const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    ASSERT_EQ(group.size(), 6u + count * sizeof(IconGroupEntry));
    std::set<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const auto* entry =
            reinterpret_cast<const IconGroupEntry*>(group.data() + 6 + i * sizeof(IconGroupEntry));
        const int side = entry->width == 0 ? 256 : entry->width;
        sizes.insert(side);
        std::string image = Resource(MAKEINTRESOURCEW(entry->id), kIconType);
        ASSERT_EQ(image.size(), entry->bytes) << side;
        const HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(image.data()), entry->bytes, TRUE,
                                                    0x00030000, side, side, LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << side;
        ICONINFO info{};
        if (icon && GetIconInfo(icon, &info)) {
            BITMAP bitmap{};
            GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
            EXPECT_EQ(bitmap.bmWidth, side);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        DestroyIcon(icon);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
}

// The version Explorer shows is the program's own (project(VERSION), as the about box shows it).
TEST_F(ProgramFileTest, VersionInformationIsTheProgramsVersion) {
    const DWORD size = GetFileVersionInfoSizeW(kProgram, nullptr);
    ASSERT_GT(size, 0u);
    std::string info(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(kProgram, 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string version = DRIVANE_VERSION_TEXT;
    const std::string fixedText = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                  std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                  std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                  std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_TRUE(fixedText.starts_with(version)) << fixedText << " for " << version;
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    for (const wchar_t* key :
         {L"\\StringFileInfo\\040904B0\\ProductVersion", L"\\StringFileInfo\\040904B0\\FileVersion"}) {
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&text), &length));
        EXPECT_EQ(std::wstring(text), std::wstring(version.begin(), version.end()));
    }
}

// The manifest as Windows' loader takes it: an activation context made from the program's resource, with
// per-monitor DPI awareness, version 6 of the common controls, and no request for administrator rights.
TEST_F(ProgramFileTest, TheManifestAsksForPerMonitorDpiCommonControls6AndTheUsersRights) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), kManifestType);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);

    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = kProgram;
    request.lpResourceName = MAKEINTRESOURCEW(1);
    const HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "the loader refuses the manifest: " << GetLastError();

    wchar_t value[64] = {};
    SIZE_T written = 0;
    // Each setting is asked for in its own namespace; nullptr stands for the 2005 one.
    ASSERT_TRUE(QueryActCtxSettingsW(0, context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                     L"dpiAwareness", value, 64, &written))
        << GetLastError();
    EXPECT_EQ(std::wstring(value), L"PerMonitorV2, PerMonitor");
    ASSERT_TRUE(QueryActCtxSettingsW(0, context, nullptr, L"dpiAware", value, 64, &written))
        << GetLastError();
    EXPECT_EQ(std::wstring(value), L"true/pm");  // what systems before Windows 10 1607 read

    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(context, &cookie));
    // Within the program's context, comctl32.dll is redirected to the assembly of the common controls 6.
    ACTCTX_SECTION_KEYED_DATA found{};
    found.cbSize = sizeof found;
    EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                         L"comctl32.dll", &found))
        << GetLastError();
    // The assembly comes from the manifest's dependency, so the version the loader resolved is the one asked.
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(context);
}

}  // namespace
