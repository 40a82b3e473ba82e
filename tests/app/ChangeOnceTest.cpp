// The command line's change while no Drivane runs: the same pick as the window's, the round of "every
// picture once" included, carried from one run to the next by the file beside the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/ChangeOnce.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "support/Pictures.h"
#include "support/RecordingDesktop.h"
#include "support/TempHome.h"

namespace drivane::test {
namespace {

class ChangeOnceTest : public ::testing::Test {
protected:
    void ListPictures(const std::string& options) {
        for (int i = 0; i < 5; ++i) {
            const std::string path = home.file("pics/" + std::to_string(i) + ".bmp");
            ASSERT_TRUE(WritePicture(path, 4, 4, Qt::blue));
            pictures.insert(path);
        }
        WriteBytes(paths::SettingsFilePath(), "[DRIVANE]\nSTRETCH=1\n" + options + "[DIRECTORIES]\nDIR0=" +
                                                  home.file("pics") + "\n[CHECKED]\nDIR0=0\n");
    }
    std::string ChangeAndSay() {
        ChangeOnce({desktop, desktop, clock});
        return IniFile(paths::SettingsFilePath()).ReadString("DRIVANE", "ACTUALFILE", "<none>");
    }

    TempHome home;
    RecordingDesktop desktop;
    SystemClock clock;
    std::set<std::string> pictures;
};

TEST_F(ChangeOnceTest, ShowEveryPictureOnceHoldsAcrossRuns) {
    ListPictures("SHUFFLE=1\n");
    std::set<std::string> applied;
    for (std::size_t run = 0; run < pictures.size(); ++run) {
        const std::string picked = ChangeAndSay();
        EXPECT_TRUE(applied.insert(picked).second) << picked << " came twice";
    }
    EXPECT_EQ(applied, pictures);
    EXPECT_TRUE(std::filesystem::exists(paths::ShownPicturesFilePath()));
}

TEST_F(ChangeOnceTest, WithoutTheOptionNoRoundIsKept) {
    ListPictures("");
    std::string before = "<none>";
    for (int run = 0; run < 4; ++run) {
        const std::string picked = ChangeAndSay();
        EXPECT_EQ(pictures.count(picked), 1u) << picked;
        EXPECT_NE(picked, before) << "never the current picture while there is another";
        before = picked;
    }
    EXPECT_FALSE(std::filesystem::exists(paths::ShownPicturesFilePath()));
}

}  // namespace
}  // namespace drivane::test

namespace drivane::test {
namespace {

// The command line's change gives each monitor its own picture as the window's does, in the same round.
TEST_F(ChangeOnceTest, EachMonitorItsOwnPictureInTheRound) {
    ListPictures("PERMONITOR=1\nSHUFFLE=1\n");
    const auto two = [] {
        return std::vector<Monitor>{{"A", QRect(0, 0, 640, 480)}, {"B", QRect(640, 0, 640, 480)}};
    };
    std::set<std::string> applied;
    for (int run = 0; run < 2; ++run) {
        ChangeOnce({desktop, desktop, clock}, two);
        IniFile settings(paths::SettingsFilePath());
        applied.insert(settings.ReadString("DRIVANE", "ACTUALFILE", "<none>"));
        applied.insert(settings.ReadString("MONITORS", "B", "<none>"));
        ASSERT_EQ(desktop.monitors.size(), 2u);
    }
    EXPECT_EQ(applied.size(), 4u) << "four pictures over two changes, none twice";
    EXPECT_EQ(ReadBytes(paths::ShownPicturesFilePath()).size(), 32u + 8 * 4);
}

}  // namespace
}  // namespace drivane::test
