#include <QTest>
#include <QWindow>

#include "app/WindowStateOrigin.h"

#include "tray/NotifyIcon.h"
#include "ui/FormFixture.h"
#include "ui/controls/TSpinEdit.h"
#include "ui/controls/TTimer.h"

namespace drivane::test {
namespace {

class CountdownTest : public FormTest {
protected:
    TestForm& StartCounting(int closeTime) {
        WriteSettings("[DRIVANE]\nSTRETCH=1\nAUTOCLOSE=1\nCLOSETIME=" + std::to_string(closeTime) + "\n");
        TestForm& f = Start();
        f.show();
        QTest::qWait(10);
        return f;
    }
};

TEST_F(CountdownTest, CountsDownInTheTitleAndClosesAfterZero) {
    TestForm& f = StartCounting(5);
    ASSERT_TRUE(f.isMinimized());
    ASSERT_TRUE(f.CloseTimer->Enabled());
    EXPECT_EQ(f.CloseTimer->Interval(), 1000);

    std::vector<QString> titles;
    for (int tick = 0; tick < 6; ++tick) {
        f.CloseTimer->Tick();
        titles.push_back(Application().Title());
        EXPECT_EQ(f.windowTitle(), Application().Title());
    }
    EXPECT_EQ(titles, (std::vector<QString>{"Drivane: 5", "Drivane: 4", "Drivane: 3", "Drivane: 2",
                                            "Drivane: 1", "Drivane: 0"}));
    EXPECT_FALSE(f.IsClosed());
    f.CloseTimer->Tick();  // the seventh tick, N + 2 seconds after the start of the countdown
    EXPECT_TRUE(f.IsClosed());
}

TEST_F(CountdownTest, RestoringEndsTheCountdownForGood) {
    TestForm& f = StartCounting(10);
    f.CloseTimer->Tick();
    f.CloseTimer->Tick();
    ASSERT_EQ(Application().Title(), "Drivane: 9");

    f.showNormal();
    QTest::qWait(10);
    EXPECT_FALSE(f.CloseTimer->Enabled());
    EXPECT_EQ(Application().Title(), "Drivane");
    EXPECT_EQ(f.windowTitle(), "Drivane");
    EXPECT_EQ(f.NotifyIcon1->Hint(), "Drivane");

    f.showMinimized();
    QTest::qWait(10);
    f.showNormal();
    QTest::qWait(10);
    EXPECT_FALSE(f.CloseTimer->Enabled());
    EXPECT_FALSE(f.IsClosed());
}

// What the window system reports of the window's state, as it would report a change made by the window
// manager or the user.
void Reported(TestForm& f, Qt::WindowStates state) {
    f.windowHandle()->setWindowStates(state);
    QTest::qWait(10);
}

// The window system's answer to the start-up minimise agrees with the state the window already holds, so
// the window itself never sees it; a restore right after it is the user's all the same.
TEST_F(CountdownTest, ARestoreRightAfterTheStartUpMinimiseEndsTheCountdown) {
    TestForm& f = StartCounting(10);
    Reported(f, Qt::WindowNoState);
    EXPECT_FALSE(f.CloseTimer->Enabled());
    EXPECT_EQ(Application().Title(), "Drivane");
}

// A window manager may report a stale "restored" (from mapping the window) before the "minimised" the
// program asked for; only what follows the answer is the user's.
TEST_F(CountdownTest, AStaleRestoreBeforeTheMinimisedAnswerIsNotTheUsers) {
    TestForm& f = StartCounting(10);
    WindowStateOrigin::Of(&f).OwnChange(/*minimised=*/true);
    Reported(f, Qt::WindowNoState);
    EXPECT_TRUE(f.CloseTimer->Enabled()) << "the stale report ended the countdown";
    Reported(f, Qt::WindowMinimized);
    EXPECT_TRUE(f.CloseTimer->Enabled());
    Reported(f, Qt::WindowNoState);
    EXPECT_FALSE(f.CloseTimer->Enabled()) << "the user's restore did not end the countdown";
}

TEST_F(CountdownTest, NewCloseTimeDoesNotTouchARunningCountdown) {
    TestForm& f = StartCounting(5);
    f.CloseTime->SetText(QStringLiteral("40"));
    EXPECT_EQ(f.CloseTimer->Tag, 6);
    EXPECT_NE(Settings().find("CLOSETIME=40"), std::string::npos);
}

TEST_F(CountdownTest, ResizingTheWindowEndsTheCountdown) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\n");
    TestForm& f = Start();
    f.show();
    QTest::qWait(10);
    f.CloseTimer->SetEnabled(true);
    f.resize(f.width() + 40, f.height() + 30);
    QTest::qWait(10);
    EXPECT_FALSE(f.CloseTimer->Enabled());
}

}  // namespace
}  // namespace drivane::test
