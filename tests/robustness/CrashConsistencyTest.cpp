// The real program killed (SIGKILL) at random moments of a change of a large JPEG. After every kill the
// settings file is complete and holds a prefix of the change's writes, the converted bitmap is absent or
// complete, and the next start leaves no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../wallpaper/convert/PictureFiles.h"
#include "platform/AtomicFile.h"
#include "settings/IniDocument.h"
#include "support/TempHome.h"

extern char** environ;

namespace drivane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Kills in the quick form; DRIVANE_KILLS asks for more (make fuzz).
int KillCount() {
    const char* wanted = std::getenv("DRIVANE_KILLS");
    return wanted != nullptr && std::atoi(wanted) > 0 ? std::atoi(wanted) : 30;
}

// A gradient that is nowhere black, so a bitmap whose last rows were never written shows it.
std::string LargeJpeg() {
    test::JpegPicture picture{.width = kWidth, .height = kHeight};
    picture.samples.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* pixel = &picture.samples[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            pixel[0] = static_cast<uint8_t>(64 + x % 160);
            pixel[1] = static_cast<uint8_t>(64 + y % 160);
            pixel[2] = static_cast<uint8_t>(64 + (x + y) % 160);
        }
    }
    picture.quality = 90;
    return test::EncodeJpeg(picture);
}

class Program {
public:
    // The program's output goes to `log`, replaced at each start.
    Program(const std::vector<std::string>& environment, const std::string& log) {
        std::vector<char*> envp;
        for (const std::string& entry : environment) {
            envp.push_back(const_cast<char*>(entry.c_str()));
        }
        envp.push_back(nullptr);
        const char* argv[] = {DRIVANE_PROGRAM, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int error =
            posix_spawn(&pid_, DRIVANE_PROGRAM, &actions, nullptr, const_cast<char**>(argv), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            pid_ = 0;
            ADD_FAILURE() << "cannot start " << DRIVANE_PROGRAM << ": " << std::strerror(error);
        }
    }
    ~Program() { Kill(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
};

class CrashConsistency : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(pictures_);
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
        test::WriteBytes(picture_, LargeJpeg());
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            // No desktop of the tester's, and Qt's offscreen platform in place of a display.
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "DBUS_SESSION_BUS_ADDRESS" &&
                name != "XDG_CURRENT_DESKTOP" && name != "XDG_RUNTIME_DIR" && name != "QT_QPA_PLATFORM") {
                environment_.push_back(text);
            }
        }
        environment_.push_back("QT_QPA_PLATFORM=offscreen");
        environment_.push_back("XDG_RUNTIME_DIR=" + runtime_);
    }

    // The settings before a change: one folder with the picture, a change at start, nothing that quits.
    std::string InitialSettings() const {
        return "[DRIVANE]\nSTRETCH=0\nAUTOCHANGE=1\n[DIRECTORIES]\nDIR0=" + pictures_ +
               "\n[CHECKED]\nDIR0=0\n";
    }

    void Reset() const {
        ASSERT_TRUE(WriteFileAtomically(settings_, InitialSettings()));
        fs::remove(bitmap_);
    }

    std::string Settings() const {
        std::string text;
        ReadWholeFile(settings_, text);
        return text;
    }

    std::string ProgramLog() const {
        std::string text;
        ReadWholeFile(log_, text);
        return "the program's output:\n" + text;
    }

    bool ChangeDone() const { return IniDocument(Settings()).Find("DRIVANE", "LASTCHANGED").has_value(); }

    // Files that are neither the program's own files nor its change links: temporaries.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const fs::path& folder : {fs::path(settings_).parent_path(), fs::path(bitmap_).parent_path()}) {
            std::error_code error;
            for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
                 entry.increment(error)) {
                if (entry->path().filename().string().starts_with(".")) {
                    found.push_back(entry->path().string());
                }
            }
        }
        return found;
    }

    // The settings file is complete, keeps what was there, and holds a prefix of the change's writes:
    // LASTFILE, then ACTUALFILE, then (after the bitmap) LASTCHANGED.
    void CheckSettings(const std::string& when) const {
        SCOPED_TRACE(when);
        const std::string text = Settings();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << text;
        const IniDocument document(text);
        const IniDocument initial(InitialSettings());
        for (const auto& [section, key] :
             {std::pair{"DRIVANE", "STRETCH"}, std::pair{"DRIVANE", "AUTOCHANGE"},
              std::pair{"DIRECTORIES", "DIR0"}, std::pair{"CHECKED", "DIR0"}}) {
            EXPECT_EQ(document.Find(section, key), initial.Find(section, key)) << key << " in\n" << text;
        }
        const bool lastFile = document.Find("DRIVANE", "LASTFILE").has_value();
        const auto actualFile = document.Find("DRIVANE", "ACTUALFILE");
        const bool lastChanged = document.Find("DRIVANE", "LASTCHANGED").has_value();
        EXPECT_TRUE(!actualFile || lastFile) << text;
        EXPECT_TRUE(!lastChanged || actualFile) << text;
        if (actualFile) {
            EXPECT_EQ(*actualFile, picture_);
        }
        if (lastChanged) {
            EXPECT_TRUE(fs::exists(bitmap_)) << "the change was recorded without its bitmap";
        }
    }

    // Absent, or a whole 24-bit bitmap of the picture whose last stored row (the picture's top) was written.
    void CheckBitmap(const std::string& when) const {
        SCOPED_TRACE(when);
        std::string bmp;
        if (!ReadWholeFile(bitmap_, bmp)) {
            return;
        }
        test::BmpFile file;
        ASSERT_TRUE(test::ReadBmp(bitmap_, file));
        EXPECT_EQ(file.width, kWidth);
        EXPECT_EQ(file.height, kHeight);
        const std::string top = file.Row(0);
        EXPECT_NE(top.find_first_not_of('\0'), std::string::npos) << "the bitmap's last rows are missing";
    }

    test::TempHome home_;
    const std::string pictures_ = home_.file("Pictures");
    const std::string picture_ = pictures_ + "/large.jpg";
    const std::string runtime_ = home_.file("runtime");
    const std::string settings_ = home_.file(".config/drivane/drivane.ini");
    const std::string bitmap_ = home_.file(".local/share/drivane/drivane.bmp");
    const std::string log_ = home_.file("program.log");
    std::vector<std::string> environment_;
};

TEST_F(CrashConsistency, KillsDuringAChangeLeaveCompleteFilesAndNoDebris) {
    // How long a whole change takes here: kills fall anywhere in it.
    Reset();
    const Clock::time_point start = Clock::now();
    {
        Program program(environment_, log_);
        while (!ChangeDone() && Clock::now() - start < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_TRUE(ChangeDone()) << "the program made no change within a minute\n" << ProgramLog();
    const auto changeTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    CheckBitmap("after a whole change");

    std::mt19937 random(20261215);
    std::uniform_int_distribution<long> moment(0, changeTime.count() * 6 / 5);
    const int kills = KillCount();
    int debris = 0;
    for (int kill = 0; kill < kills; ++kill) {
        Reset();
        const long delay = moment(random);
        {
            Program program(environment_, log_);
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
        }
        const std::string when = "kill " + std::to_string(kill) + " after " + std::to_string(delay) + " us";
        CheckSettings(when);
        CheckBitmap(when);
        debris += static_cast<int>(Temporaries().size());
        if (HasFailure()) {
            return;
        }
    }
    RecordProperty("debris_after_kills", debris);

    // The next start sweeps whatever the kills left.
    Reset();
    {
        Program program(environment_, log_);
        const Clock::time_point restart = Clock::now();
        while (!ChangeDone() && Clock::now() - restart < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_TRUE(ChangeDone()) << "the start after the kills made no change within a minute\n" << ProgramLog();
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    CheckBitmap("after the next start");
}

// What an older Drivane, or a system without unnamed temporaries, leaves after a kill: named
// temporaries of all three files. The next start removes them.
TEST_F(CrashConsistency, TheNextStartRemovesNamedTemporaries) {
    Reset();
    const std::string config = fs::path(settings_).parent_path().string();
    const std::string data = fs::path(bitmap_).parent_path().string();
    fs::create_directories(data);
    test::WriteBytes(config + "/.drivane.ini.Zq81aB", "[DRIVANE]\nSTRE");
    test::WriteBytes(config + "/.desktop-wallpaper.k2Lm9P", "");
    test::WriteBytes(data + "/.drivane.bmp.u7Yh3c", std::string(100000, 'x'));
    {
        Program program(environment_, log_);
        const Clock::time_point start = Clock::now();
        while (!ChangeDone() && Clock::now() - start < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace drivane
