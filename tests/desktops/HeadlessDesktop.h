#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/ScopedEnvironment.h"
#include "support/TempHome.h"
#include "support/XSession.h"

namespace drivane::test {

// A throwaway desktop session for one test: its own HOME, XDG folders and XDG_RUNTIME_DIR, a display of its
// own (Xvfb, or a headless Wayland compositor the test starts), and a private session bus. Every process it
// starts, and every process those start (services the bus activates, the wallpaper clients Drivane leaves
// running), carries a tag in its environment and is killed by pid at the end.
class HeadlessDesktop {
public:
    // `runtimeOwner`: the uid that owns XDG_RUNTIME_DIR and HOME (a compositor that refuses to run as
    // root runs as another user); this process's own uid when nothing.
    explicit HeadlessDesktop(std::optional<uid_t> runtimeOwner = std::nullopt);
    ~HeadlessDesktop();
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

    // Why the session could not be set up, for GTEST_SKIP or a failure; empty when it is running.
    const std::string& Failure() const { return failure_; }

    // Starts an X server and points DISPLAY at it; with openbox as its window manager after
    // UseWindowManager, with none otherwise (the desktops draw their own background).
    bool StartX(int width, int height);
    void UseWindowManager() { windowManager_ = true; }
    // After UseTwoOutputs, StartX starts Xorg with its dummy driver instead, with the two outputs of
    // kDummyOutputs (the size is then theirs): real RandR outputs, which the desktops take as two monitors
    // (they ignore a monitor that xrandr --setmonitor adds to Xvfb's single output).
    void UseTwoOutputs() { twoOutputs_ = true; }
    bool TwoOutputs() const { return twoOutputs_; }
    // Starts the private session bus and points DBUS_SESSION_BUS_ADDRESS at it. Start it after DISPLAY is
    // set: services it activates take their environment from it. `withServices` false: a bus that starts no
    // service on demand (dconf's, xfconfd), as where none is installed.
    bool StartBus(bool withServices = true);
    // Starts a program (tagged) with the session's variables and `environment` on top (an empty value
    // removes one), its output appended to <home>/<program>.log. Null, with Failure() set, when it could
    // not be started. The session keeps it until it ends.
    ChildProcess* Start(const std::vector<std::string>& argv,
                        const std::map<std::string, std::string>& environment = {});
    // Ends every running program started as `program` (argv[0]) and waits for it; whether one ran.
    bool Stop(const std::string& program);

    std::string Home() const { return home_.path().toStdString(); }
    const std::string& Runtime() const { return runtime_; }
    const std::string& Display() const { return display_; }

    // What the screen shows, desktop windows included: the X screen, or grim's capture of the Wayland
    // output when WAYLAND_DISPLAY is set. Null when it cannot be read.
    QImage Screenshot() const;

    // Sets (an empty value unsets) a variable until the session ends.
    void SetVariable(const char* name, const std::string& value);

    bool Fail(std::string why);

private:
    QImage XScreenshot() const;
    bool StartTwoOutputX();
    QImage WaylandScreenshot() const;

    TempHome home_;
    std::string runtime_;
    std::string display_;
    std::string tag_;
    std::string failure_;
    std::unique_ptr<XSession> x_;
    // A deque: the pointers Start hands out stay valid as more programs start.
    std::deque<std::pair<std::string, ChildProcess>> programs_;
    bool windowManager_ = false;
    bool twoOutputs_ = false;
    ScopedEnvironment variables_;
};

// Whether `program` is found in PATH.
bool Installed(const std::string& program);

// The outputs of StartTwoOutputX: a landscape one and a portrait one right of it.
struct DummyOutput {
    const char* name;
    QRect area;
};
inline const DummyOutput kDummyOutputs[] = {{"DUMMY0", QRect(0, 0, 1280, 800)},
                                            {"DUMMY1", QRect(1280, 0, 768, 1024)}};

// What StartTwoOutputX lacks here (a reason to skip), empty when it can run.
std::string TwoOutputXMissing();

}  // namespace drivane::test
