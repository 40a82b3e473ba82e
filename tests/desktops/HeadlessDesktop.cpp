/*
 * Runs a throwaway desktop session for a test and tears it down again. The constructor prepares a
 * private runtime folder and sets the session's variables in this process's own environment, so
 * whatever is started later inherits them, the tag included. StartX and StartBus add a display and
 * a bus and publish their addresses the same way, which is why they come before the programs that
 * need them. Failures collect in one message, and screenshots are taken from whichever display the
 * environment names. The destructor finds the session's processes again by the tag in /proc.
 */
#include "HeadlessDesktop.h"

// Before Xlib, whose None macro would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

namespace drivane::test {

namespace {

// Set by the constructor and looked for by TaggedProcesses: the environment passes to children, so
// the mark also reaches processes this one never started itself.
constexpr const char* kTagVariable = "DRIVANE_HEADLESS_DESKTOP_TAG";

// The pids whose environment holds `tag` (read from /proc: a process's own and its children's, however
// they were started).
std::vector<pid_t> TaggedProcesses(const std::string& tag) {
    std::vector<pid_t> pids;
    // The whole entry is compared, not a part of it: a search for tag 12-3 must not find a session
    // tagged 12-34.
    const std::string wanted = std::string(kTagVariable) + "=" + tag;
    std::error_code error;
    // Processes come and go during the walk, so the error_code forms are used: a failed step ends
    // the loop instead of throwing, which matters because the destructor calls this.
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Only the all-digit folders of /proc are processes. The test's own pid is left out
        // because the caller kills every pid returned.
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == ::getpid()) {
            continue;
        }
        // The entries are separated by NUL bytes, not newlines. For a process that has ended
        // meanwhile, or whose environment may not be read, the first getline fails and the pid is
        // not listed.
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

// The end of each program's output in `home`, for a failed test: a desktop component that quit or
// complained says why there.
void PrintProgramLogs(const std::string& home) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(home, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() != ".log") {
            continue;
        }
        std::ifstream file(entry->path());
        std::deque<std::string> last;
        // Keeps a sliding window, so a long log is never held whole: the 31st line pushes out the
        // first.
        for (std::string line; std::getline(file, line);) {
            last.push_back(std::move(line));
            if (last.size() > 30) {
                last.pop_front();
            }
        }
        std::cerr << "---- end of " << entry->path().filename().string() << " ----\n";
        for (const std::string& line : last) {
            std::cerr << line << '\n';
        }
    }
}

}  // namespace

bool Installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    // Without PATH the two usual folders are searched. That value splits at index 8 into
    // "/usr/bin" and a rest of "/bin"; the rest has no colon, so it is taken whole and the loop
    // ends.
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

HeadlessDesktop::HeadlessDesktop(std::optional<uid_t> runtimeOwner) {
    std::random_device random;
    // The pid separates test programs running at the same time, the random number the sessions
    // within one of them.
    tag_ = std::to_string(::getpid()) + "-" + std::to_string(random());
    runtime_ = Home() + "/runtime";
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    if (runtimeOwner) {
        // The iterator yields what is inside HOME but not HOME itself, hence the separate chown
        // below. Only what exists by now changes owner; files written later belong to whoever
        // writes them. The uid serves as the group id too, and a refused chown does not stop the
        // setup.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Home())) {
            [[maybe_unused]] const int ignored = ::chown(entry.path().c_str(), *runtimeOwner, *runtimeOwner);
        }
        [[maybe_unused]] const int ignored = ::chown(Home().c_str(), *runtimeOwner, *runtimeOwner);
    }
    SetVariable(kTagVariable, tag_);
    SetVariable("XDG_RUNTIME_DIR", runtime_);
    // No accessibility bus, no session manager and no variable of the real session.
    SetVariable("NO_AT_BRIDGE", "1");
    // An empty value unsets the variable. StartX and StartBus later set DISPLAY and the bus
    // address to the session's own.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DRIVANE_DESKTOP", "SWAYSOCK",
          "HYPRLAND_INSTANCE_SIGNATURE", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"}) {
        SetVariable(name, "");
    }
}

HeadlessDesktop::~HeadlessDesktop() {
    // The logs lie in the session's HOME, so they are printed before the members, and that folder
    // with them, are destroyed.
    if (::testing::Test::HasFailure()) {
        PrintProgramLogs(Home());
    }
    // Twice: a service may be started while the first round runs. SIGKILL at once: pcmanfm ignores SIGTERM.
    for (int round = 0; round < 2; ++round) {
        for (const pid_t pid : TaggedProcesses(tag_)) {
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The programs and the X server reap their own processes; then whatever else this process started
    // (the wallpaper clients Drivane's backends leave running are its children).
    programs_.clear();
    x_.reset();
    int status = 0;
    // WNOHANG keeps this from blocking: the call returns 0 when the remaining children still run
    // and -1 when there are none, and both end the loop.
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
    // The variables come back as the member goes, after everything started under them has stopped.
}

void HeadlessDesktop::SetVariable(const char* name, const std::string& value) {
    variables_.Set(name, value);
}

// Keeps the first reason, since later failures tend to follow from it. It returns false so that a
// caller can report and leave in one statement.
bool HeadlessDesktop::Fail(std::string why) {
    if (failure_.empty()) {
        failure_ = std::move(why);
    }
    return false;
}

ChildProcess* HeadlessDesktop::Start(const std::vector<std::string>& argv,
                                     const std::map<std::string, std::string>& environment) {
    ChildProcess::Options options;
    options.environment = environment;
    // Named by the file name alone: /usr/bin/foo logs to foo.log. Programs with the same file name
    // share one log.
    options.outputFile = Home() + "/" + std::filesystem::path(argv.at(0)).filename().string() + ".log";
    // The entry is filed under argv[0] as given and stays in the list even if the program did not
    // start.
    ChildProcess& program = programs_.emplace_back(argv.at(0), ChildProcess::Start(argv, options)).second;
    if (!program.Running()) {
        Fail(argv[0] + " could not be started");
        return nullptr;
    }
    return &program;
}

// The name must equal the argv[0] given to Start, path included. Stopped entries stay in the
// deque, so pointers from Start remain valid, and the Running check makes a second call return
// false.
bool HeadlessDesktop::Stop(const std::string& program) {
    bool stopped = false;
    for (auto& [name, process] : programs_) {
        if (name == program && process.Running()) {
            process.Stop();
            stopped = true;
        }
    }
    return stopped;
}

bool HeadlessDesktop::StartX(int width, int height) {
    if (twoOutputs_) {
        return StartTwoOutputX();
    }
    SessionOptions options;
    options.windowManager = windowManager_;
    // 640 by 480 gives "640x480x24". The depth of 24 is the one XScreenshot decodes.
    options.screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    x_ = std::make_unique<XSession>(options);
    if (!x_->Started()) {
        return Fail(x_->Failure());
    }
    display_ = x_->Display();
    SetVariable("DISPLAY", display_);
    return true;
}

bool HeadlessDesktop::StartBus(bool withServices) {
    const std::string socket = runtime_ + "/bus";
    // With --nofork the daemon stays the process that Start launched, so Stop can end it.
    std::vector<std::string> argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--address=unix:path=" + socket};
    if (!withServices) {
        // The session bus's policy (every call and name allowed) without its service folders. The listen
        // address is required in the file, and --address overrides it.
        const std::string config = Home() + "/bus-without-services.conf";
        WriteBytes(config,
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        // Takes the place of --session, which would load the standard configuration with its
        // service folders.
        argv[1] = "--config-file=" + config;
    }
    if (!Start(argv)) {
        return false;
    }
    // Start returns before the daemon listens; the socket file shows that clients can be pointed
    // at it.
    if (!Eventually([&] { return std::filesystem::exists(socket); })) {
        return Fail("the session bus did not start");
    }
    SetVariable("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket);
    return true;
}

// Names the first thing missing, not all of them. StartTwoOutputX does not repeat these checks, so
// call this first.
std::string TwoOutputXMissing() {
    if (!Installed("Xorg") || !std::filesystem::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so")) {
        return "Xorg or its dummy driver is not installed (scripts/ensure-deps.sh test)";
    }
    if (!Installed("xrandr")) {
        return "xrandr is not installed (scripts/ensure-deps.sh test)";
    }
    // Xorg reads a configuration file named by its full path only for root.
    return ::getuid() == 0 ? std::string() : "Xorg with a configuration of its own needs root";
}

bool HeadlessDesktop::StartTwoOutputX() {
    // Every mode the outputs take is listed: the dummy driver's own list has no portrait 768x1024, and the
    // virtual size holds both side by side.
    const std::string config = Home() + "/xorg-dummy.conf";
    // The virtual size is 1280 + 768 = 2048 wide and 1024 high, the taller of the two. The mode
    // names must match what the lambda below builds from kDummyOutputs, so a changed size there
    // needs a new Modeline here.
    WriteBytes(config,
               "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n  VideoRam 256000\n"
               "EndSection\n"
               "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0-1000.0\n"
               "  VertRefresh 5.0-200.0\n"
               "  Modeline \"1280x800\" 83.50 1280 1352 1480 1680 800 803 809 831\n"
               "  Modeline \"768x1024\" 65.00 768 800 900 1000 1024 1027 1037 1066\nEndSection\n"
               "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n  Monitor \"monitor\"\n"
               "  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n    Virtual 2048 1024\n"
               "  EndSubSection\nEndSection\n");
    SessionOptions options;
    options.windowManager = windowManager_;
    // The log goes into HOME with the .log ending, so PrintProgramLogs includes it after a failed
    // test.
    options.server = {"Xorg", "-config", config, "-logfile", Home() + "/xorg.log"};
    x_ = std::make_unique<XSession>(options);
    if (!x_->Started()) {
        return Fail(x_->Failure());
    }
    display_ = x_->Display();
    SetVariable("DISPLAY", display_);
    // xrandr finds the server through DISPLAY, so this works only after the variable is set above.
    // A run that exceeds ten seconds has no exit status and counts as failed.
    const auto xrandr = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xrandr");
        return ChildProcess::Start(arguments).WaitFor(std::chrono::seconds(10)) == 0;
    };
    const DummyOutput& left = kDummyOutputs[0];
    const DummyOutput& right = kDummyOutputs[1];
    const auto mode = [](const QRect& area) {
        return std::to_string(area.width()) + "x" + std::to_string(area.height());
    };
    const auto position = [](const QRect& area) {
        return std::to_string(area.x()) + "x" + std::to_string(area.y());
    };
    // The order matters, and the first failure skips the rest. The framebuffer is sized for both
    // outputs before the second is placed, and DUMMY1 is given its mode with --addmode before it
    // is switched to it. The positions come out as "0x0" and "1280x0".
    if (!xrandr({"--fb", "2048x1024", "--output", left.name, "--mode", mode(left.area), "--pos",
                 position(left.area)}) ||
        !xrandr({"--addmode", right.name, mode(right.area)}) ||
        !xrandr({"--output", right.name, "--mode", mode(right.area), "--pos", position(right.area)})) {
        return Fail("xrandr could not set up the dummy outputs");
    }
    // Until a client lists the monitors, GTK programs see the first output alone (xfdesktop made one window
    // of its size, every time); the listing brings the server's list up to date.
    if (!xrandr({"--listmonitors"})) {
        return Fail("xrandr could not list the monitors");
    }
    return true;
}

QImage HeadlessDesktop::Screenshot() const {
    // Decided anew at each call. The constructor unset WAYLAND_DISPLAY, so X is read unless the
    // session has set it since.
    return std::getenv("WAYLAND_DISPLAY") != nullptr ? WaylandScreenshot() : XScreenshot();
}

QImage HeadlessDesktop::WaylandScreenshot() const {
    const std::string shot = Home() + "/shot.png";
    // An earlier capture must not pass for this one: if no new file appears, the image loads as
    // null.
    std::filesystem::remove(shot);
    ChildProcess grim = ChildProcess::Start({"grim", shot});
    if (grim.WaitFor(std::chrono::seconds(5)) != 0) {
        return {};
    }
    return QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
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
    // When the server gives no image, shot stays null and the connection is still closed below.
    if (XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
        shot = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);  // depth 24: 0xRRGGBB
                // For example 0xff8000 splits into red 0xff, green 0x80 and blue 0x00; the masks
                // drop the higher bits left by each shift.
                line[x] = qRgb(static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                               static_cast<int>(pixel & 0xff));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return shot;
}

}  // namespace drivane::test
