#include <QCoreApplication>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "tray/FakeTray.h"
#include "tray/TraySound.h"

namespace drivane::test {
namespace {

using Calls = std::vector<std::string>;
using Sounds = std::vector<std::string>;

// An owner that counts its restores the way Drivane's main window notices them: a window state change
// from minimised to not minimised.
class RestoreCountingWindow : public QWidget {
public:
    int restores = 0;

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange &&
            static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized) &&
            !isMinimized()) {
            ++restores;
        }
    }
};

class MinimizeToTrayTest : public TrayTest {
protected:
    MinimizeToTrayTest() {
        window.resize(200, 100);
        window.show();
        Settle();
        icon = Make(&window);
        icon->SetHint("Drivane");
        icon->SetImageList(images);
        icon->SetMinFormToTray(true);
    }

    // The user minimises the window: the request goes through the platform window, and the state change
    // comes back from the window system as the window manager's would.
    void UserMinimizes() {
        window.windowHandle()->setWindowStates(Qt::WindowMinimized);
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    RestoreCountingWindow window;
    TNotifyIcon* icon = nullptr;
};

TEST_F(MinimizeToTrayTest, MinimisingGoesIntoTheTrayAndALeftClickBringsTheWindowBack) {
    UserMinimizes();
    EXPECT_FALSE(window.isVisible()) << "hidden, and with it its taskbar entry";
    EXPECT_TRUE(icon->Active());
    EXPECT_EQ(record.calls, (Calls{"show A 'Drivane'"}));
    EXPECT_EQ(record.sounds, (Sounds{TraySoundName(TraySoundEvent::Minimize)}));

    Click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(window.restores, 1) << "the owner ran its restore handling";
    EXPECT_FALSE(icon->Active());
    EXPECT_EQ(record.calls, (Calls{"show A 'Drivane'", "hide"}));
    EXPECT_EQ(record.sounds,
              (Sounds{TraySoundName(TraySoundEvent::Minimize), TraySoundName(TraySoundEvent::Restore)}));

    // And round again.
    Settle();
    UserMinimizes();
    Click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.restores, 2);
    EXPECT_EQ(record.sounds.size(), 4u);
}

TEST_F(MinimizeToTrayTest, WithoutATrayTheWindowStaysMinimisedWithItsTaskbarEntry) {
    record.available = false;
    UserMinimizes();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(icon->Active());
    EXPECT_TRUE(record.calls.empty());
    EXPECT_TRUE(record.sounds.empty());
    EXPECT_FALSE(icon->TrayAvailable());
}

// Drivane minimises itself at start-up when asked; that keeps its taskbar entry, as the component only
// takes over the user's minimise.
TEST_F(MinimizeToTrayTest, TheProgramsOwnMinimiseIsLeftAlone) {
    window.showMinimized();
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(icon->Active());
    EXPECT_TRUE(record.sounds.empty());
}

TEST_F(MinimizeToTrayTest, SwitchedOffTheComponentNeitherHidesNorRestores) {
    icon->SetMinFormToTray(false);
    icon->SetActive(true);
    UserMinimizes();
    EXPECT_TRUE(window.isVisible());
    Click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isMinimized());
    EXPECT_TRUE(icon->Active());
    EXPECT_TRUE(record.sounds.empty());
}

// Every left click restores, also when the window is already shown: the icon that start-up put into the
// tray goes away.
TEST_F(MinimizeToTrayTest, ALeftClickOnTheStartupIconRemovesIt) {
    icon->SetActive(true);
    Click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.restores, 0);
    EXPECT_FALSE(icon->Active());
    EXPECT_EQ(record.sounds, (Sounds{TraySoundName(TraySoundEvent::Restore)}));
}

}  // namespace
}  // namespace drivane::test
