#include "HeadlessDesktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPainter>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "wallpaper/desktop/ChildProcess.h"

namespace drivane::test {

namespace {

constexpr const char* kTagVariable = "DRIVANE_HEADLESS_DESKTOP_TAG";

// The pids whose environment holds `tag` (read from /proc: a process's own and its children's, however
// they were started).
std::vector<pid_t> TaggedProcesses(const std::string& tag) {
    std::vector<pid_t> pids;
    const std::string wanted = std::string(kTagVariable) + "=" + tag;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == ::getpid()) {
            continue;
        }
        std::ifstream environ(entry->path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(environ, variable, '\0')) {
            if (variable == wanted) {
                pids.push_back(std::stoi(name));
                break;
            }
        }
    }
    return pids;
}

}  // namespace

bool Installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string candidate = std::string(rest.substr(0, colon)) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

HeadlessDesktop::HeadlessDesktop(std::optional<uid_t> runtimeOwner) {
    std::random_device random;
    tag_ = std::to_string(::getpid()) + "-" + std::to_string(random());
    runtime_ = Home() + "/runtime";
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    if (runtimeOwner) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Home())) {
            [[maybe_unused]] const int ignored = ::chown(entry.path().c_str(), *runtimeOwner, *runtimeOwner);
        }
        [[maybe_unused]] const int ignored = ::chown(Home().c_str(), *runtimeOwner, *runtimeOwner);
    }
    SetVariable(kTagVariable, tag_);
    SetVariable("XDG_RUNTIME_DIR", runtime_);
    // No accessibility bus, no session manager and no variable of the real session.
    SetVariable("NO_AT_BRIDGE", "1");
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DRIVANE_DESKTOP", "SWAYSOCK",
          "HYPRLAND_INSTANCE_SIGNATURE", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"}) {
        SetVariable(name, "");
    }
}

HeadlessDesktop::~HeadlessDesktop() {
    // Twice: a service may be started while the first round runs.
    for (int round = 0; round < 2; ++round) {
        for (const pid_t pid : TaggedProcesses(tag_)) {
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reap what this process started itself (the wallpaper clients Drivane leaves running are its children).
    int status = 0;
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
    for (auto it = savedVariables_.rbegin(); it != savedVariables_.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
}

void HeadlessDesktop::SetVariable(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    savedVariables_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    if (value.empty()) {
        unsetenv(name);
    } else {
        setenv(name, value.c_str(), 1);
    }
}

bool HeadlessDesktop::Fail(std::string why) {
    if (failure_.empty()) {
        failure_ = std::move(why);
    }
    return false;
}

std::optional<pid_t> HeadlessDesktop::Start(const std::vector<std::string>& argv) {
    std::string error;
    const std::optional<pid_t> pid = StartDetached(
        argv, Home() + "/" + std::filesystem::path(argv[0]).filename().string() + ".log", error);
    if (!pid) {
        Fail(error);
    }
    return pid;
}

// The one place that starts an X server: a free display number, -noreset so the server keeps the root's
// background and properties when its last client leaves.
bool HeadlessDesktop::StartX(int width, int height) {
    if (!Installed("Xvfb")) {
        return Fail("Xvfb is not installed");
    }
    for (int number = 200 + static_cast<int>(::getpid() % 300); number < 1000; ++number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (std::filesystem::exists(socket) ||
            std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
            continue;
        }
        const std::string name = ":" + std::to_string(number);
        if (!Start({"Xvfb", name, "-screen", "0",
                    std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                    "-noreset"})) {
            return false;
        }
        if (!WaitFor([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(10))) {
            return Fail("Xvfb did not start on " + name);
        }
        display_ = name;
        SetVariable("DISPLAY", name);
        return true;
    }
    return Fail("no free X display number");
}

bool HeadlessDesktop::StartBus() {
    if (!Installed("dbus-daemon")) {
        return Fail("dbus-daemon is not installed");
    }
    const std::string socket = runtime_ + "/bus";
    if (!Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket})) {
        return false;
    }
    if (!WaitFor([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(10))) {
        return Fail("the session bus did not start");
    }
    SetVariable("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket);
    return true;
}

QImage HeadlessDesktop::XScreenshot() const {
    ::Display* display = XOpenDisplay(display_.c_str());
    if (display == nullptr) {
        return {};
    }
    const Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    QImage shot;
    if (XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
        shot = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);  // depth 24: 0xRRGGBB
                line[x] = qRgb(static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                               static_cast<int>(pixel & 0xff));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return shot;
}

double LayoutScore(const QImage& screen, const QImage& expected) {
    if (screen.isNull() || screen.size() != expected.size()) {
        return 0;
    }
    constexpr int kColumns = 16;
    constexpr int kRows = 12;
    const auto mean = [](const QImage& image, int column, int row) {
        const int x0 = image.width() * column / kColumns;
        const int x1 = image.width() * (column + 1) / kColumns;
        const int y0 = image.height() * row / kRows;
        const int y1 = image.height() * (row + 1) / kRows;
        long sum[3] = {0, 0, 0};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const QRgb pixel = image.pixel(x, y);
                sum[0] += qRed(pixel);
                sum[1] += qGreen(pixel);
                sum[2] += qBlue(pixel);
            }
        }
        const long count = static_cast<long>(x1 - x0) * (y1 - y0);
        return std::array<long, 3>{sum[0] / count, sum[1] / count, sum[2] / count};
    };
    int matching = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const auto a = mean(screen, column, row);
            const auto b = mean(expected, column, row);
            bool same = true;
            for (int c = 0; c < 3; ++c) {
                same = same && std::abs(a[c] - b[c]) <= 48;
            }
            matching += same ? 1 : 0;
        }
    }
    return static_cast<double>(matching) / (kColumns * kRows);
}

QImage Expected(const QImage& picture, QSize size, Layout layout, QRgb surround) {
    QImage expected(size, QImage::Format_RGB32);
    expected.fill(surround);
    QPainter painter(&expected);
    switch (layout) {
        case Layout::TileFromTopLeft:
        case Layout::TileFromCentre: {
            // Tiles start at the origin, or so that one copy sits in the middle of the screen.
            QPoint start(0, 0);
            if (layout == Layout::TileFromCentre) {
                start = QPoint((size.width() - picture.width()) / 2 % picture.width() - picture.width(),
                               (size.height() - picture.height()) / 2 % picture.height() - picture.height());
            }
            for (int y = start.y(); y < size.height(); y += picture.height()) {
                for (int x = start.x(); x < size.width(); x += picture.width()) {
                    painter.drawImage(x, y, picture);
                }
            }
            break;
        }
        case Layout::Stretch:
            painter.drawImage(expected.rect(), picture);
            break;
        case Layout::Centre:
            painter.drawImage((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2,
                              picture);
            break;
    }
    return expected;
}

}  // namespace drivane::test
