/*
 * Checks how the wallpaper settings are stored in the user's registry key and then brought to the
 * screen. The fixture builds the wallpaper object over WatchedCalls, which passes registry calls
 * on to the redirected key, counts open handles, and records and answers the system and
 * per-monitor calls. The setters only write values; RefreshDesktopWallpaper then either hands
 * pictures to the shell monitor by monitor or has the system reload the registry, and
 * TakeFailureReport gives the text of a refusal. One test runs the wallpaper object on the real
 * calls, still under the redirected key.
 */
#include "wallpaper/windows/WindowsDesktopWallpaper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RedirectedUserKey.h"
#include "platform/Errors.h"
#include "platform/WideText.h"
#include "wallpaper/windows/DesktopSettingsCalls.h"
#include "wallpaper/windows/SystemErrorText.h"

namespace drivane {
namespace {

const std::wstring kDesktopKey = L"Control Panel\\desktop";

// The registry calls go to the (redirected) registry; the system call and every key handle are recorded,
// and one registry call can be made to fail.
class WatchedCalls : public DesktopSettingsCalls {
public:
    struct SystemCall {
        UINT action, uiParam;
        void* pvParam;
        UINT flags;
    };

    LSTATUS CreateKey(HKEY parent, const std::wstring& name, HKEY* key) override {
        // The keys are created one level at a time, so "desktop" fails with Control Panel already
        // open, and "Control Panel" fails with nothing open. The empty default matches neither.
        if (name == failCreate) {
            return ERROR_ACCESS_DENIED;
        }
        const LSTATUS status = DesktopSettingsCalls::CreateKey(parent, name, key);
        // A refused create leaves nothing to close, so only a success counts. The tests expect the
        // count back at 0 after a call, also when that call threw.
        if (status == ERROR_SUCCESS) {
            ++openKeys;
        }
        return status;
    }
    LSTATUS SetStringValue(HKEY key, const std::wstring& name, const std::wstring& data) override {
        return failSet ? ERROR_ACCESS_DENIED : DesktopSettingsCalls::SetStringValue(key, name, data);
    }
    void CloseKey(HKEY key) override {
        --openKeys;
        DesktopSettingsCalls::CloseKey(key);
    }
    BOOL SystemParameters(UINT action, UINT uiParam, void* pvParam, UINT flags) override {
        systemCalls.push_back({action, uiParam, pvParam, flags});
        // Set after the recording, because the vector's allocation could change the thread's last
        // error before the caller reads it.
        SetLastError(lastError);
        return answer;
    }

    bool SetMonitorPictures(const std::vector<MonitorPictureCall>& pictures,
                            DESKTOP_WALLPAPER_POSITION position) override {
        // Recorded even when the answer is false, so a test can tell that the shell was asked
        // before the fallback.
        monitorCalls.push_back({pictures, position});
        return monitorAnswer;
    }

    std::wstring failCreate;
    bool failSet = false;
    std::vector<std::pair<std::vector<MonitorPictureCall>, DESKTOP_WALLPAPER_POSITION>> monitorCalls;
    bool monitorAnswer = true;  // the shell has IDesktopWallpaper
    int openKeys = 0;
    std::vector<SystemCall> systemCalls;
    BOOL answer = TRUE;
    DWORD lastError = ERROR_SUCCESS;
};

class WindowsDesktopWallpaperTest : public ::testing::Test {
protected:
    // A file in the temporary folder, in the native form ("C:\users\...\a.bmp").
    std::string File(const std::string& relative, bool create = true) const {
        const std::string path =
            QDir::toNativeSeparators(dir_.filePath(QString::fromStdString(relative))).toStdString();
        // Without create only the path is composed, for a file that must be missing, a folder, or
        // one the test writes itself. The two bytes written otherwise are enough for
        // SetWallpaperFile, but they are no picture that could be shown.
        if (create) {
            QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
            std::ofstream(std::filesystem::path(wide::Widen(path)), std::ios::binary) << "BM";
        }
        return path;
    }
    static std::wstring Value(const wchar_t* name) {
        return test::RedirectedUserKey::Read(kDesktopKey, name);
    }

    // First member, so the user key is redirected before the wallpaper object is made and stays so
    // until that object is gone.
    test::RedirectedUserKey user_;
    QTemporaryDir dir_;
    // Shared with the wallpaper object, so a test can change the answers and read the records
    // after the object is made.
    std::shared_ptr<WatchedCalls> calls_ = std::make_shared<WatchedCalls>();
    std::unique_ptr<DesktopWallpaper> wallpaper_ = MakeWindowsDesktopWallpaper(calls_);
};

TEST_F(WindowsDesktopWallpaperTest, ABitmapIsStoredAsPassedCreatingTheKeys) {
    ASSERT_FALSE(test::RedirectedUserKey::KeyExists(L"Control Panel"));
    // The extension counts in any case, and the folder name with letters outside ASCII must
    // survive the way from UTF-8 to the registry's wide text.
    for (const char* name : {"A.BMP", "a.Bmp", "Bilder \xc3\xa4\xe4\xb8\x96/x.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = File(name);
        ASSERT_TRUE(wallpaper_->SetWallpaperFile(path));
        EXPECT_EQ(Value(L"Wallpaper"), wide::Widen(path));
        // REG_SZ whose stored length counts the terminating zero.
        EXPECT_EQ(test::RedirectedUserKey::StoredBytes(kDesktopKey, L"Wallpaper"),
                  (wide::Widen(path).size() + 1) * sizeof(wchar_t));
    }
    // Storing the path closes both keys and leaves the screen alone: the system is called only by
    // a refresh.
    EXPECT_EQ(calls_->openKeys, 0);
    EXPECT_TRUE(calls_->systemCalls.empty());
}

TEST_F(WindowsDesktopWallpaperTest, AnythingButAnExistingBitmapIsRefusedAndNothingIsWritten) {
    // Makes dir.bmp a folder, so that the list below can offer a folder whose own name ends like a
    // bitmap's.
    File("dir.bmp/file");
    // In order: the last extension is not bmp, only the folder's name has it, the path is a
    // folder, the file does not exist, and there is no extension.
    const std::string refused[] = {File("a.bmp.jpg"), File("dir.bmp/file", false), File("dir.bmp", false),
                                   File("missing.bmp", false), File("noextension")};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(wallpaper_->SetWallpaperFile(path));
    }
    // Not even the parent key exists, so the file is checked before any key is created.
    EXPECT_FALSE(test::RedirectedUserKey::KeyExists(L"Control Panel"));
}

TEST_F(WindowsDesktopWallpaperTest, TileAndStretchWriteTheirOwnValueOnly) {
    wallpaper_->SetWallpaperTile(true);
    // The second call meets a key and a value that exist already and must give the same result.
    wallpaper_->SetWallpaperTile(true);
    EXPECT_EQ(Value(L"TileWallpaper"), L"1");
    EXPECT_EQ(Value(L"WallpaperStyle"), L"<missing>");
    wallpaper_->SetWallpaperStretch(true, StretchMode::Exactly);
    EXPECT_EQ(Value(L"WallpaperStyle"), L"2");
    EXPECT_EQ(Value(L"TileWallpaper"), L"1");
    wallpaper_->SetWallpaperTile(false);
    EXPECT_EQ(Value(L"TileWallpaper"), L"0");
    // One digit and the terminating zero.
    EXPECT_EQ(test::RedirectedUserKey::StoredBytes(kDesktopKey, L"TileWallpaper"), 2 * sizeof(wchar_t));
    // Fill and fit: the numbers Windows itself stores for them; the mode of a style not stretched shows
    // nowhere.
    wallpaper_->SetWallpaperStretch(true, StretchMode::Fill);
    EXPECT_EQ(Value(L"WallpaperStyle"), L"10");
    wallpaper_->SetWallpaperStretch(true, StretchMode::Fit);
    EXPECT_EQ(Value(L"WallpaperStyle"), L"6");
    EXPECT_EQ(Value(L"TileWallpaper"), L"0");
    wallpaper_->SetWallpaperStretch(false, StretchMode::Fit);
    EXPECT_EQ(Value(L"WallpaperStyle"), L"0");
    // Tile and stretch leave the picture's own value uncreated.
    EXPECT_EQ(Value(L"Wallpaper"), L"<missing>");
    EXPECT_EQ(calls_->openKeys, 0);
}

// An existing "Desktop" key is the one written: registry names ignore case.
TEST_F(WindowsDesktopWallpaperTest, TheUsersDesktopKeyIsWrittenWhateverItsCase) {
    HKEY existing = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &existing, nullptr),
              ERROR_SUCCESS);
    // Four bytes are the one letter and its terminating zero, two bytes each on Windows.
    ASSERT_EQ(RegSetValueExW(existing, L"Pattern", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4),
              ERROR_SUCCESS);
    RegCloseKey(existing);
    wallpaper_->SetWallpaperStretch(true, StretchMode::Exactly);
    EXPECT_EQ(test::RedirectedUserKey::Read(L"Control Panel\\Desktop", L"WallpaperStyle"), L"2");
    // The value set beforehand is still there, so the key was opened and not replaced.
    EXPECT_EQ(test::RedirectedUserKey::Read(L"Control Panel\\Desktop", L"Pattern"), L"x");
}

// GCC 12 warns falsely (-Warray-bounds, -Wstringop-overread) about the copies of the cases' wide literals
// once inlined at -O3.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
TEST_F(WindowsDesktopWallpaperTest, RegistryFailuresNameTheKeyOrValueAndCloseWhatWasOpened) {
    struct Case {
        std::wstring failCreate;
        bool failSet;
        const char* message;
    };
    // The first case fails with the parent key open and the third with both keys open, so the
    // handle count below shows that the error path closes them. The message names the key's last
    // part or the value, not the whole path.
    const Case cases[] = {{L"desktop", false, "Failed to create key desktop"},
                          {L"Control Panel", false, "Failed to create key Control Panel"},
                          {L"", true, "Failed to set data for 'TileWallpaper'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        calls_->failCreate = c.failCreate;
        calls_->failSet = c.failSet;
        try {
            wallpaper_->SetWallpaperTile(true);
            // Reached only when the call did not throw; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(calls_->openKeys, 0);
    }
    // The last case left failCreate empty, so the keys open and only the writing of the value
    // fails.
    calls_->failSet = true;
    try {
        wallpaper_->SetWallpaperFile(File("a.bmp"));
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'Wallpaper'");
    }
}
#pragma GCC diagnostic pop

TEST_F(WindowsDesktopWallpaperTest, RefreshAsksTheSystemToReloadTheValuesAndAnnounceIt) {
    EXPECT_TRUE(wallpaper_->RefreshDesktopWallpaper());
    ASSERT_EQ(calls_->systemCalls.size(), 1u);
    const WatchedCalls::SystemCall& call = calls_->systemCalls.front();
    EXPECT_EQ(call.action, 20u);  // SPI_SETDESKWALLPAPER
    EXPECT_EQ(call.uiParam, 0u);
    EXPECT_EQ(call.pvParam, nullptr);  // no file name: the values in the registry
    EXPECT_EQ(call.flags, 2u);         // SPIF_SENDWININICHANGE alone, not SPIF_UPDATEINIFILE
    EXPECT_EQ(wallpaper_->TakeFailureReport(), "");
}

TEST_F(WindowsDesktopWallpaperTest, ARefusedRefreshIsReportedOncePerRun) {
    calls_->answer = FALSE;
    calls_->lastError = ERROR_FILE_NOT_FOUND;
    EXPECT_FALSE(wallpaper_->RefreshDesktopWallpaper());
    const std::string expected =
        "Cannot show the wallpaper on this desktop (Windows): " + SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(wallpaper_->TakeFailureReport(), expected);
    EXPECT_EQ(wallpaper_->TakeFailureReport(), "");
    // The refusal still shows in the return value, but the report stays empty: this object has
    // already given it.
    EXPECT_FALSE(wallpaper_->RefreshDesktopWallpaper());
    EXPECT_EQ(wallpaper_->TakeFailureReport(), "");

    // Without a system text for the code, the report still says what failed.
    auto fresh = MakeWindowsDesktopWallpaper(calls_);
    // Bit 29 marks codes defined by applications, for which Windows has no text of its own.
    calls_->lastError = 0x2000FFFF;
    EXPECT_FALSE(fresh->RefreshDesktopWallpaper());
    // The fresh object reports although the first one has done so already: what was reported is
    // remembered per object.
    EXPECT_EQ(fresh->TakeFailureReport(),
              "Cannot show the wallpaper on this desktop (Windows): the system did not take the picture");
}

TEST(SystemErrorText, IsTheSystemsTextWithoutLineBreakOrPeriod) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    // The system's messages usually end with a period and a line break, which would spoil a text
    // put into a longer message.
    EXPECT_NE(text.back(), '.');
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(SystemErrorText(0x2000FFFF), "");
}

// A 2 x 2 bitmap of 24-bit pixels, rows padded to four bytes.
void WriteSmallBitmap(const std::string& path) {
    // A row of two pixels takes 6 bytes and is padded to 8, so the file has 14 + 40 + 2 x 8 = 70
    // bytes, the size given in the file header. A change to the picture's size must change that
    // number too.
    const unsigned char bitmap[] = {
        'B', 'M', 70,  0,    0,    0,   0, 0,    0,    0, 54, 0, 0, 0,                         // file header
        40,  0,   0,   0,    2,    0,   0, 0,    2,    0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 16,  // info header
        0,   0,   0,   0x13, 0x0B, 0,   0, 0x13, 0x0B, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0,
        255, 0,   255, 0,    0,    0,          // bottom row: red, green
        255, 0,   0,   255,  255,  255, 0, 0,  // top row: blue, white
    };
    std::ofstream(std::filesystem::path(wide::Widen(path)), std::ios::binary)
        .write(reinterpret_cast<const char*>(bitmap), sizeof bitmap);
}

// The system itself: the three values written through the redirected user key, then one real
// SPI_SETDESKWALLPAPER, which the system accepts.
TEST_F(WindowsDesktopWallpaperTest, TheSystemTakesARealRefresh) {
    // Made without WatchedCalls, so its system call is the real one, while the fixture's user_
    // still redirects the registry.
    const auto real = MakeWindowsDesktopWallpaper();
    // Only the name is taken here: the real system has to load the picture, so a whole bitmap is
    // written instead of File's two bytes.
    const std::string bitmap = File("wallpaper.bmp", false);
    WriteSmallBitmap(bitmap);
    ASSERT_TRUE(real->SetWallpaperFile(bitmap));
    real->SetWallpaperTile(true);
    real->SetWallpaperStretch(false, StretchMode::Exactly);
    EXPECT_EQ(Value(L"Wallpaper"), wide::Widen(bitmap));
    EXPECT_TRUE(real->RefreshDesktopWallpaper());
    EXPECT_EQ(real->TakeFailureReport(), "");
}

// Two monitors of different shapes, the second above the first's top and to its right.
std::vector<MonitorWallpaper> TwoMonitors(const std::string& a, const std::string& b) {
    return {{"\\\\.\\DISPLAY1", QRect(0, 0, 1280, 800), a},
            {"\\\\.\\DISPLAY2", QRect(1280, -100, 768, 1024), b}};
}

TEST_F(WindowsDesktopWallpaperTest, EachMonitorGetsItsOwnPictureWhereTheShellPlacesThemOneByOne) {
    struct Case {
        bool tile, stretch;
        StretchMode mode;
        DESKTOP_WALLPAPER_POSITION position;
    };
    // Tiling wins over stretching, whatever the mode, as the first case shows. With both off the
    // picture is centred and the mode has no effect.
    const Case cases[] = {{true, true, StretchMode::Fill, DWPOS_TILE},
                          {false, true, StretchMode::Exactly, DWPOS_STRETCH},
                          {false, true, StretchMode::Fill, DWPOS_FILL},
                          {false, true, StretchMode::Fit, DWPOS_FIT},
                          {false, false, StretchMode::Fit, DWPOS_CENTER}};
    const std::string a = File("a.bmp");
    const std::string b = File("b.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        // The cases share one recorder, so each starts from an empty list.
        calls_->monitorCalls.clear();
        wallpaper_->SetWallpaperTile(c.tile);
        wallpaper_->SetWallpaperStretch(c.stretch, c.mode);
        // Given anew in each case, because a refresh uses the pictures up.
        wallpaper_->SetMonitorWallpapers(TwoMonitors(a, b));
        EXPECT_TRUE(wallpaper_->RefreshDesktopWallpaper());
        ASSERT_EQ(calls_->monitorCalls.size(), 1u);
        const auto& [pictures, position] = calls_->monitorCalls.front();
        EXPECT_EQ(position, c.position);
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_EQ(pictures[0].bitmap, wide::Widen(a));
        EXPECT_EQ(pictures[1].bitmap, wide::Widen(b));
        // A RECT's right and bottom lie one past the last pixel: 1280 + 768 = 2048 and -100 + 1024
        // = 924. QRect's own right() and bottom() would give 2047 and 923.
        const RECT second = pictures[1].area;
        EXPECT_EQ(std::vector<LONG>({second.left, second.top, second.right, second.bottom}),
                  std::vector<LONG>({1280, -100, 2048, 924}));
    }
    // The shell keeps each monitor's picture: a reload of the registry's one picture would undo them.
    EXPECT_TRUE(calls_->systemCalls.empty());
}

TEST_F(WindowsDesktopWallpaperTest, WithoutTheShellsMonitorObjectThePrimarysPictureShowsOnEveryMonitor) {
    calls_->monitorAnswer = false;
    wallpaper_->SetMonitorWallpapers(TwoMonitors(File("a.bmp"), File("b.bmp")));
    EXPECT_TRUE(wallpaper_->RefreshDesktopWallpaper());
    // The shell was asked once and declined, and the same refresh then fell back on the system
    // call.
    EXPECT_EQ(calls_->monitorCalls.size(), 1u);
    EXPECT_EQ(calls_->systemCalls.size(), 1u);
    // The pictures were for that refresh only; one monitor needs no shell object.
    EXPECT_TRUE(wallpaper_->RefreshDesktopWallpaper());
    // Just the first of the two monitors.
    wallpaper_->SetMonitorWallpapers({TwoMonitors("a", "b").front()});
    EXPECT_TRUE(wallpaper_->RefreshDesktopWallpaper());
    // Neither of the two later refreshes asked the shell; each added one system call, which makes
    // 1 + 2 = 3.
    EXPECT_EQ(calls_->monitorCalls.size(), 1u);
    EXPECT_EQ(calls_->systemCalls.size(), 3u);
}

}  // namespace
}  // namespace drivane
