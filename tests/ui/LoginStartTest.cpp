/*
 * Tests the LoginStart check box against the record of whether the program starts at login. The
 * first three tests use the fixture's fake record, which counts writes and can be told to refuse
 * them; the last, outside Windows, puts a real implementation in its place and checks the
 * autostart file. The record has to be in place before Start(), since the box takes its first
 * state from it.
 */
#include <QTest>

#include <filesystem>

#include "ui/FormFixture.h"
#include "ui/controls/TCheckBox.h"
#ifndef _WIN32
#include "support/ScopedEnvironment.h"
#endif

namespace drivane::test {
namespace {

using LoginStartTest = FormTest;

TEST_F(LoginStartTest, TheBuiltWindowShowsTheRecordAndWritesNothing) {
    for (const bool enabled : {false, true}) {
        // Both states are tried because setting the box from code during the build must not count
        // as a click, even when that ticks it.
        fakeStartAtLogin.enabled = enabled;
        TestForm& f = Start();
        EXPECT_EQ(f.LoginStart->isChecked(), enabled);
        EXPECT_EQ(fakeStartAtLogin.writes, 0);
    }
    EXPECT_EQ(Settings().find("LOGIN"), std::string::npos) << "no copy in the settings file: " << Settings();
}

TEST_F(LoginStartTest, ClickingSetsTheRecord) {
    TestForm& f = Start();
    f.show();
    QTest::mouseClick(f.LoginStart, Qt::LeftButton);
    EXPECT_TRUE(fakeStartAtLogin.enabled);
    QTest::mouseClick(f.LoginStart, Qt::LeftButton);
    EXPECT_FALSE(fakeStartAtLogin.enabled);
    EXPECT_EQ(fakeStartAtLogin.writes, 2);
    EXPECT_TRUE(presenter.errors.empty());
}

TEST_F(LoginStartTest, ARefusedWriteIsReportedAndTheBoxShowsTheRecordAgain) {
    TestForm& f = Start();
    f.show();
    fakeStartAtLogin.refuse = true;
    QTest::mouseClick(f.LoginStart, Qt::LeftButton);
    // The refused write leaves the record off, so the box that the click had ticked must go back
    // to unticked.
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_EQ(presenter.errors[0], "Cannot set Drivane to start at login: refused.");
    EXPECT_EQ(presenter.captions.back(), "Drivane");
    EXPECT_FALSE(f.LoginStart->isChecked());
}

#ifndef _WIN32
// The real autostart entry, under the throwaway home (and no system-wide entries of the machine's).
TEST_F(LoginStartTest, TickingWritesTheAutostartEntryAndAHandRemovedOneShowsUnticked) {
    ScopedEnvironment environment;
    environment.Set("XDG_CONFIG_DIRS", home.file("etc-xdg"));
    const std::string entry = home.file(".config/autostart/drivane.desktop");
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    const std::unique_ptr<StartAtLogin> system = MakeStartAtLogin(program);
    // Swapped in before Start() so that the window uses the real object; only a plain pointer is
    // passed on, and the local variable keeps ownership.
    startAtLogin = system.get();

    TestForm& f = Start();
    f.show();
    EXPECT_FALSE(f.LoginStart->isChecked());
    QTest::mouseClick(f.LoginStart, Qt::LeftButton);
    // The newlines on both sides make this a match of the whole line, so quotes or arguments
    // around the path would fail it.
    EXPECT_NE(ReadBytes(entry).find("\nExec=" + program + "\n"), std::string::npos) << ReadBytes(entry);
    EXPECT_TRUE(Start().LoginStart->isChecked());

    // With the file gone, a newly built window must show the box unticked, so the state comes from
    // the file and not from anything remembered.
    std::filesystem::remove(entry);
    EXPECT_FALSE(Start().LoginStart->isChecked());
}
#endif

}  // namespace
}  // namespace drivane::test
