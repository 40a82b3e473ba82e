/*
 * Runs Drivane in a private X session whose home, settings and runtime paths all lie under one
 * temporary directory. SetUp builds the session, and later calls take their display and
 * environment from session_. Settings belong on disk before StartDrivane, which fills drivane_;
 * the window and log helpers then look at that process alone.
 */
#include "session/SessionFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "settings/IniFile.h"
#include "support/TempHome.h"

namespace drivane::test {

void SessionTest::WriteSettings(const std::string& text) {
    WriteBytes(SettingsPath(), text);
}

// Must agree with the XDG_CONFIG_HOME set in SetUp, or tests and program would use different
// files.
std::string SessionTest::SettingsPath() const {
    return Home() + "/.config/drivane/drivane.ini";
}

void SessionTest::SetUp() {
    ASSERT_TRUE(home_.isValid());
    SessionOptions options;
    options.tray = WantsTray();
    const std::string home = Home();
    // Drivane's lock and socket live here: each test's copies meet only each other.
    const std::string runtime = home + "/runtime";
    // Owner-only access, as the XDG specification demands of a runtime directory.
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    options.environment = {{"HOME", home},
                           {"XDG_RUNTIME_DIR", runtime},
                           {"XDG_CONFIG_HOME", home + "/.config"},
                           {"XDG_DATA_HOME", home + "/.local/share"},
                           {"XDG_CACHE_HOME", home + "/.cache"}};
    session_ = std::make_unique<XSession>(options);
    if (!session_->Started()) {
        // Returns from this function only: an overriding SetUp must check IsSkipped() before it
        // goes on.
        GTEST_SKIP() << session_->Failure();
    }
}

void SessionTest::StartDrivane() {
    ChildProcess::Options options;
    options.environment = session_->Environment();
    // Forces Qt's X11 backend, since the window helpers find windows through the X display.
    options.environment["QT_QPA_PLATFORM"] = "xcb";
    options.outputFile = Home() + "/drivane.log";
    drivane_ = ChildProcess::Start({DRIVANE_PROGRAM}, options);
    ASSERT_TRUE(drivane_.Running()) << "Drivane did not start";
}

ChildProcess SessionTest::StartCopy(const std::vector<std::string>& arguments,
                                    const std::string& logName) const {
    ChildProcess::Options options;
    options.environment = session_->Environment();
    options.environment["QT_QPA_PLATFORM"] = "xcb";
    options.outputFile = Home() + "/" + logName;
    std::vector<std::string> command = {DRIVANE_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The caller owns this process; drivane_ stays as it was.
    return ChildProcess::Start(command, options);
}

std::optional<XWindowFacts> SessionTest::MainWindow() const {
    std::optional<XWindowFacts> largest;
    for (XWindowFacts& window : WindowsTitled(session_->Display(), "drivane", drivane_.Pid(), "Drivane")) {
        // Message boxes can carry the same title, so area decides: 400x300 (120000) beats 500x200
        // (100000). On a tie the first one stays.
        if (!largest || window.width * window.height > largest->width * largest->height) {
            largest = std::move(window);
        }
    }
    return largest;
}

std::string SessionTest::Title() const {
    const auto window = MainWindow();
    return window ? window->name : "";
}

bool SessionTest::Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    ChildProcess::Options options;
    options.environment = session_->Environment();
    ChildProcess tool = ChildProcess::Start(command, options);
    // Waits up to ten seconds; any exit status but 0 counts as failure.
    return tool.WaitFor(std::chrono::seconds(10)) == 0;
}

std::string SessionTest::Setting(const std::string& key) const {
    // Opened anew on each call, so a polling test sees what Drivane has written since.
    IniFile settings(SettingsPath());
    return settings.ReadString("DRIVANE", key, "<none>");
}

std::string SessionTest::Log() const {
    return ReadBytes(Home() + "/drivane.log");
}

}  // namespace drivane::test
