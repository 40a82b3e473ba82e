#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/XSession.h"
#include "support/XWindows.h"

namespace drivane::test {

// One real Drivane in one real session: a throwaway home, a private X server with openbox (and trayer when
// asked), the program started as a user would start it, and what the user sees of it.
class SessionTest : public ::testing::Test {
protected:
    // Writes the settings file Drivane will start with.
    void WriteSettings(const std::string& text);
    // Starts the session (with trayer when WantsTray()); skips the test where Xvfb, openbox or trayer is
    // missing.
    void SetUp() override;
    virtual bool WantsTray() const { return false; }
    // Starts Drivane in the session.
    void StartDrivane();
    // Starts another copy of Drivane with these arguments; its output goes to <home>/<logName>.
    ChildProcess StartCopy(const std::vector<std::string>& arguments, const std::string& logName) const;

    // The main window as the window manager sees it (the largest top-level window titled "Drivane...").
    std::optional<XWindowFacts> MainWindow() const;
    // The main window's title, "" while there is none.
    std::string Title() const;
    // Runs xdotool with these arguments in the session; whether it succeeded.
    bool Xdotool(const std::vector<std::string>& args) const;
    // A key of [DRIVANE] as the settings file holds it now ("<none>" when absent).
    std::string Setting(const std::string& key) const;
    std::string SettingsPath() const;
    std::string Home() const { return home_.path().toStdString(); }
    // What Drivane wrote to its standard output and error.
    std::string Log() const;

    std::unique_ptr<XSession> session_;
    ChildProcess drivane_;

private:
    QTemporaryDir home_;
};

}  // namespace drivane::test
