// drivane.exe as a Windows user meets it, on a Wine virtual desktop (scripts/wine-run.sh --desktop): a
// settings file asks for a change at start and the one-shot close; the program minimises itself, counts down
// in its title and ends by itself, the registry names its bitmap, and the desktop shows the picture tiled.
// The prefix is the test's own, so the real desktop settings of that prefix are what the test reads.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PictureEncoders.h"
#include "RedirectedUserKey.h"

namespace drivane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The picture: a GIF whose every pixel differs from its neighbours and whose tile edges break the pattern,
// so any offset, flip or scaling of the tiles shows.
constexpr int kWidth = 37;
constexpr int kHeight = 23;

pictures::Rgb Colour(int index) {
    return {static_cast<uint8_t>(index), static_cast<uint8_t>(255 - index), static_cast<uint8_t>(index * 37)};
}
int IndexAt(int x, int y) {
    return (x * 7 + y * 3) % 256;
}

std::string TestGif() {
    pictures::GifPicture gif;
    gif.width = kWidth;
    gif.height = kHeight;
    for (int i = 0; i < 256; ++i) {
        gif.globalMap.push_back(Colour(i));
    }
    pictures::GifFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            frame.indexes.push_back(static_cast<uint8_t>(IndexAt(x, y)));
        }
    }
    gif.frames.push_back(frame);
    return pictures::EncodeGif(gif);
}

fs::path EnvironmentPath(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? fs::path(value) : fs::path();
}

// The program under test, on the drive Wine shows the Linux root as.
std::wstring ProgramPath() {
    return fs::path(DRIVANE_PROGRAM).make_preferred().wstring();
}

struct Screen {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom

    static Screen Capture() {
        Screen screen;
        screen.width = GetSystemMetrics(SM_CXSCREEN);
        screen.height = GetSystemMetrics(SM_CYSCREEN);
        HDC desktop = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(desktop);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = screen.width;
        info.bmiHeader.biHeight = -screen.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(desktop, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (section && bits) {
            HGDIOBJ old = SelectObject(memory, section);
            BitBlt(memory, 0, 0, screen.width, screen.height, desktop, 0, 0, SRCCOPY);
            GdiFlush();
            const auto* words = static_cast<const uint32_t*>(bits);
            screen.pixels.assign(words, words + static_cast<size_t>(screen.width) * screen.height);
            for (uint32_t& pixel : screen.pixels) {
                pixel &= 0xFFFFFF;
            }
            SelectObject(memory, old);
            DeleteObject(section);
        }
        DeleteDC(memory);
        ReleaseDC(nullptr, desktop);
        return screen;
    }

    // The first pixel that is not the picture tiled from the desktop's top left corner, as "x,y: found
    // expected"; empty when the whole screen shows the tiles.
    std::string FirstDifferenceFromTiles() const {
        if (pixels.empty()) {
            return "the screen could not be read";
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const pictures::Rgb c = Colour(IndexAt(x % kWidth, y % kHeight));
                const uint32_t expected = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
                const uint32_t found = pixels[static_cast<size_t>(y) * width + x];
                if (found != expected) {
                    char text[96];
                    std::snprintf(text, sizeof text, "%d,%d: %06X, expected %06X", x, y, found, expected);
                    return text;
                }
            }
        }
        return {};
    }
};

// The screen's first difference from the tiles (empty when it shows them) once it shows them or not, as
// wanted: the desktop repaints a moment after it is told, so it is given up to 10 s.
std::string ScreenDifferenceFromTiles(bool wantTiles) {
    std::string difference = Screen::Capture().FirstDifferenceFromTiles();
    for (int attempt = 0; attempt < 100 && difference.empty() != wantTiles; ++attempt) {
        std::this_thread::sleep_for(100ms);
        difference = Screen::Capture().FirstDifferenceFromTiles();
    }
    return difference;
}

// The program's top-level windows as they are seen while it runs.
struct WindowsSeen {
    std::set<std::wstring> titles;
    bool minimised = false;
    bool restored = false;  // shown not minimised after it had been minimised

    void Look(DWORD processId) {
        struct Search {
            DWORD processId;
            WindowsSeen* seen;
        } search{processId, this};
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
                auto* search = reinterpret_cast<Search*>(parameter);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t title[128] = {};
                GetWindowTextW(window, title, 128);
                if (owner == search->processId && IsWindowVisible(window) &&
                    std::wstring(title).rfind(L"Drivane", 0) == 0) {
                    search->seen->titles.insert(title);
                    const bool iconic = IsIconic(window);
                    search->seen->restored = search->seen->restored || (search->seen->minimised && !iconic);
                    search->seen->minimised = search->seen->minimised || iconic;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
    }
};

std::string Narrow(const std::wstring& text) {
    return fs::path(text).string();
}

std::wstring ReadSetting(const fs::path& file, const wchar_t* section, const wchar_t* key) {
    wchar_t value[512] = {};
    GetPrivateProfileStringW(section, key, L"<missing>", value, 512, file.wstring().c_str());
    return value;
}

TEST(EndToEnd, ChangeAtStartTilesThePictureAndClosesByItself) {
    const fs::path pictures = fs::temp_directory_path() / L"drivane end-to-end pictures";
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    const fs::path picture = pictures / L"tile.gif";
    ASSERT_TRUE(pictures::WriteFileBytes(picture.string(), TestGif()));

    const fs::path settings = EnvironmentPath(L"APPDATA") / L"Drivane" / L"drivane.ini";
    const fs::path bitmap = EnvironmentPath(L"LOCALAPPDATA") / L"Drivane" / L"drivane.bmp";
    ASSERT_FALSE(settings.parent_path().parent_path().empty()) << "APPDATA is not set";
    fs::create_directories(settings.parent_path());
    {
        std::ofstream out(settings, std::ios::binary | std::ios::trunc);
        out << "[DRIVANE]\r\nAUTOCHANGE=1\r\nAUTOCLOSE=1\r\nCLOSETIME=3\r\nTILE=1\r\nSTRETCH=0\r\n"
            << "[DIRECTORIES]\r\nDIR0=" << pictures.string() << "\r\n[CHECKED]\r\nDIR0=1\r\n";
    }
    // No wallpaper before the run, so nothing an earlier run left can pass for this one's.
    fs::remove(bitmap);
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(L""),
                                      SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE))
        << "error " << GetLastError();
    ASSERT_FALSE(ScreenDifferenceFromTiles(false).empty()) << "the tiles still show before the run";

    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "cannot start " << Narrow(ProgramPath()) << ": error " << GetLastError();

    WindowsSeen seen;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    DWORD wait = WAIT_TIMEOUT;
    while (wait == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline) {
        seen.Look(process.dwProcessId);
        wait = WaitForSingleObject(process.hProcess, 50);
    }
    if (wait == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::vector<std::string> titles;
    for (const std::wstring& title : seen.titles) {
        titles.push_back(Narrow(title));
    }
    ASSERT_EQ(wait, WAIT_OBJECT_0) << "still running after 90 s; titles seen: "
                                   << ::testing::PrintToString(titles);
    EXPECT_EQ(exitCode, 0u);
    for (const char* title : {"Drivane: 3", "Drivane: 2", "Drivane: 1", "Drivane: 0"}) {
        EXPECT_EQ(seen.titles.count(fs::path(title).wstring()), 1u)
            << title << " never shown; seen: " << ::testing::PrintToString(titles);
    }
    EXPECT_TRUE(seen.minimised) << "the window was never minimised";
    EXPECT_FALSE(seen.restored) << "the window left its minimised state before it closed";

    EXPECT_EQ(RedirectedUserKey::Read(L"Control Panel\\Desktop", L"Wallpaper"), bitmap.wstring());
    EXPECT_EQ(RedirectedUserKey::Read(L"Control Panel\\Desktop", L"TileWallpaper"), L"1");
    EXPECT_EQ(RedirectedUserKey::Read(L"Control Panel\\Desktop", L"WallpaperStyle"), L"0");
    EXPECT_TRUE(fs::exists(bitmap));
    EXPECT_EQ(ReadSetting(settings, L"DRIVANE", L"ACTUALFILE"), picture.wstring());
    EXPECT_EQ(ReadSetting(settings, L"DRIVANE", L"AUTOCLOSE"), L"1");

    EXPECT_EQ(ScreenDifferenceFromTiles(true), "") << "the desktop does not show the picture tiled";

    fs::remove_all(pictures);
}

}  // namespace
}  // namespace drivane::test
