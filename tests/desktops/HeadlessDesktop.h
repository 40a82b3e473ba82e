#pragma once

#include <sys/types.h>

#include <QImage>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/TempHome.h"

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

    // Starts an X server and points DISPLAY at it.
    bool StartX(int width, int height);
    // Starts the private session bus and points DBUS_SESSION_BUS_ADDRESS at it. Start it after DISPLAY is
    // set: services it activates take their environment from it.
    bool StartBus();
    // Starts a program (tagged), output into <home>/<name>.log.
    std::optional<pid_t> Start(const std::vector<std::string>& argv);

    std::string Home() const { return home_.path().toStdString(); }
    const std::string& Runtime() const { return runtime_; }
    const std::string& Display() const { return display_; }

    // What the X screen shows, desktop windows included.
    QImage XScreenshot() const;

    // Sets (an empty value unsets) a variable until the session ends.
    void SetVariable(const char* name, const std::string& value);

private:
    bool Fail(std::string why);

    TempHome home_;
    std::string runtime_;
    std::string display_;
    std::string tag_;
    std::string failure_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedVariables_;
};

// Whether `program` is found in PATH.
bool Installed(const std::string& program);

// Waits up to `timeout` for `ready`, checking every 50 ms.
bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds timeout);

// The share of screen cells (16 x 12) whose mean colour matches that of `expected` within 48/255 per
// channel: 1.0 when the screen shows the expected layout.
double LayoutScore(const QImage& screen, const QImage& expected);

enum class Layout { TileFromTopLeft, TileFromCentre, Stretch, Centre };
// How `picture` looks on a screen of `size` in `layout`; `surround` fills what a centred picture leaves.
QImage Expected(const QImage& picture, QSize size, Layout layout, QRgb surround);

}  // namespace drivane::test
