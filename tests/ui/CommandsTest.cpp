// The commands a later start hands to the running Drivane.
#include <QTest>

#include "tray/NotifyIcon.h"
#include "ui/FormFixture.h"
#include "ui/controls/TTimer.h"

namespace drivane::test {
namespace {

class CommandsTest : public FormTest {
protected:
    // Takes the whole settings text, since it must be in place before the window starts. The short
    // wait lets the show and any minimise or hide it causes take effect before the test looks.
    TestForm& StartShown(const std::string& settings) {
        WriteSettings(settings);
        TestForm& f = Start();
        f.show();
        QTest::qWait(10);
        return f;
    }
};

TEST_F(CommandsTest, ShowRestoresTheCountingWindowAndEndsTheCountdownForGood) {
    TestForm& f = StartShown("[DRIVANE]\nSTRETCH=1\nAUTOCLOSE=1\nCLOSETIME=10\n");
    // Tick() stands in for a second passing. The first tick shows the full CLOSETIME, hence 10 and
    // not 9.
    f.CloseTimer->Tick();
    ASSERT_TRUE(f.isMinimized());
    ASSERT_EQ(Application().Title(), "Drivane: 10");

    f.CarryOut(Command::Start);
    QTest::qWait(10);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.isMinimized());
    EXPECT_FALSE(f.CloseTimer->Enabled());
    EXPECT_EQ(Application().Title(), "Drivane");
    EXPECT_EQ(f.NotifyIcon1->Hint(), "Drivane");
}

TEST_F(CommandsTest, ShowBringsTheWindowBackFromTheTray) {
    TestForm& f = StartShown("[DRIVANE]\nSTRETCH=1\nTIMEDCHANGE=1\nCHANGETIME=3\n");
    ASSERT_FALSE(f.isVisible()) << "timed change alone puts the window in the tray";

    f.CarryOut(Command::Show);
    QTest::qWait(10);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.isMinimized());
    EXPECT_TRUE(f.ChangeTimer->Enabled()) << "showing the window does not stop the timed change";
}

TEST_F(CommandsTest, ChangeAndQuitAreTheTrayMenusCommands) {
    TestForm& f = StartShown("[DRIVANE]\nSTRETCH=1\n");
    f.CarryOut(Command::Change);
    // realChange is off here, so the command only raises the counter and no picture is needed.
    EXPECT_EQ(f.changes, 1);
    EXPECT_FALSE(f.IsClosed());

    f.CarryOut(Command::Quit);
    EXPECT_TRUE(f.IsClosed());
    // The fixture still owns the closed window, so it can be called; the counter must stay at 1.
    f.CarryOut(Command::Change);
    EXPECT_EQ(f.changes, 1) << "a closed window changes nothing";
}

}  // namespace
}  // namespace drivane::test
