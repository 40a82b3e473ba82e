#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/StartAtLogin.h"
#include "settings/DateTime.h"
#include "support/RecordingDesktop.h"
#include "support/TempHome.h"
#include "tray/NotifyIcon.h"
#include "tray/TrayHost.h"
#include "ui/TForm1.h"
#include "wallpaper/ActiveDesktop.h"
#include "wallpaper/DesktopWallpaper.h"

namespace drivane::test {

class FakeClock final : public Clock {
public:
    QDateTime Now() const override { return now; }
    QDateTime now{QDate(2024, 12, 14), QTime(20, 5, 0)};
};

// A tray that is there or not, as the test says, and shows nothing.
class FakeTrayHost final : public TrayHost {
public:
    explicit FakeTrayHost(const bool& available) : available_(available) {}
    void Show(const QIcon&, const QString&) override { shown = true; }
    void Hide() override { shown = false; }
    void SetIcon(const QIcon&) override {}
    void SetTip(const QString&) override {}
    bool Available() const override { return available_; }
    bool shown = false;

private:
    const bool& available_;
};

class RecordingPresenter final : public MessagePresenter {
public:
    void ShowError(const QString& caption, const QString& text) override {
        errors.push_back(text);
        captions.push_back(caption);
    }
    void ShowNotice(const QString& caption, const QString& text) override {
        notices.push_back(text);
        captions.push_back(caption);
    }
    std::vector<QString> errors;
    std::vector<QString> notices;
    std::vector<QString> captions;
};

// The system's start at login kept in memory; a write can be made to fail as a read-only record would.
class FakeStartAtLogin final : public StartAtLogin {
public:
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool value) override {
        ++writes;
        if (refuse) {
            throw Exception("Cannot set Drivane to start at login: refused");
        }
        enabled = value;
    }
    bool enabled = false;
    bool refuse = false;
    int writes = 0;
};

// The main window with the random change replaced by a counter; a change stamps the time of the change
// as the real one does.
class TestForm : public TForm1 {
public:
    using TForm1::TForm1;
    void ChangeWallpaperRandomly() override {
        ++changes;
        if (realChange) {
            TForm1::ChangeWallpaperRandomly();
        } else {
            LastChangeTime = DateTimeFromQDateTime(clock->Now());
        }
    }
    std::vector<Monitor> SessionMonitorList() const override { return monitors; }
    bool KeepGoing() override {
        std::this_thread::sleep_for(breathPause);
        return TForm1::KeepGoing();
    }
    const FakeClock* clock = nullptr;
    // Held at each of the scan's breaths, so that a test's scan lasts as long as it needs on any machine.
    std::chrono::milliseconds breathPause{0};
    int changes = 0;
    std::vector<Monitor> monitors;  // the session's, as the change sees them: none unless a test sets them
    // Off: a change only counts and stamps the time; on: the real scan, pick and apply run.
    bool realChange = false;
};

// A throwaway HOME, a fake clock and desktop, recorded message boxes, and a window created on demand.
class FormTest : public ::testing::Test {
protected:
    FormTest() {
        Application().SetTitle(QStringLiteral("Drivane"));
        Application().SetPresenter(&presenter);
    }
    ~FormTest() override { Application().SetPresenter(nullptr); }

    std::string SettingsPath() const { return paths::SettingsFilePath(); }
    void WriteSettings(const std::string& text) const { WriteBytes(SettingsPath(), text); }
    std::string Settings() const { return ReadBytes(SettingsPath()); }

    // Creates the window and runs its start-up.
    TestForm& Start() {
        form = std::make_unique<TestForm>(FormServices{clock, desktop, *activeDesktop, *startAtLogin});
        form->clock = &clock;
        form->NotifyIcon1->SetTrayHost(std::make_unique<FakeTrayHost>(trayAvailable));
        form->DoCreate();
        return *form;
    }

    TempHome home;
    FakeClock clock;
    RecordingDesktop desktop;
    RecordingPresenter presenter;
    ActiveDesktop* activeDesktop = &desktop;
    FakeStartAtLogin fakeStartAtLogin;
    StartAtLogin* startAtLogin = &fakeStartAtLogin;
    bool trayAvailable = true;
    std::unique_ptr<TestForm> form;
};

}  // namespace drivane::test
