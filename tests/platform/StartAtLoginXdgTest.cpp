/*
 * Tests the start-at-login switch kept in `drivane.desktop` files under the XDG autostart folders,
 * one for the user and one system-wide. Each fixture test lays out such files in a throwaway home,
 * makes a record with MakeStartAtLogin, and checks what IsEnabled reads or what SetEnabled leaves
 * on disk. The search path for system-wide folders has to be redirected before a record is used,
 * which the fixture's constructor does. The quoting of a program path for an Exec line is checked
 * separately, on text alone.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/AutostartEntry.h"
#include "platform/Errors.h"
#include "platform/StartAtLogin.h"
#include "support/ScopedEnvironment.h"
#include "support/TempHome.h"

namespace drivane::test {
namespace {

// A throwaway home whose system-wide configuration folder is its own too, so the machine's /etc/xdg
// never counts.
class StartAtLoginXdgTest : public ::testing::Test {
protected:
    StartAtLoginXdgTest() { environment.Set("XDG_CONFIG_DIRS", home.file("etc-xdg")); }

    std::string UserEntry() const { return home.file(".config/autostart/drivane.desktop"); }
    std::string SystemEntry() const { return home.file("etc-xdg/autostart/drivane.desktop"); }
    std::string Program() const { return home.file("bin/drivane"); }
    void InstallProgram() const {
        WriteBytes(Program(), "#!/bin/sh\n");
        // TryExec asks for a program that can be executed, so a file that merely exists would not
        // do.
        chmod(Program().c_str(), 0755);
    }

    // Members are destroyed in reverse order, so environment goes first, while the home it points
    // into still exists.
    TempHome home;
    ScopedEnvironment environment;
};

TEST_F(StartAtLoginXdgTest, TheUsersEntryDecides) {
    struct Case {
        const char* what;
        std::string entry;  // "" for no file at all
        bool enabled;
    };
    const std::string program = home.file("bin/drivane");
    const Case cases[] = {
        {"no entry", "", false},
        {"a plain entry", "[Desktop Entry]\nType=Application\nExec=drivane\n", true},
        {"hidden", "[Desktop Entry]\nType=Application\nExec=drivane\nHidden=true\n", false},
        {"hidden, spaced", "[Desktop Entry]\nExec=drivane\nHidden = true\n", false},
        {"switched off by GNOME's key", "[Desktop Entry]\nExec=drivane\nX-GNOME-Autostart-enabled=false\n",
         false},
        {"switched on by GNOME's key", "[Desktop Entry]\nExec=drivane\nX-GNOME-Autostart-enabled=true\n",
         true},
        {"Hidden in another group", "[Desktop Entry]\nExec=drivane\n[Desktop Action x]\nHidden=true\n", true},
        {"TryExec of an installed program", "[Desktop Entry]\nTryExec=" + program + "\nExec=drivane\n", true},
        {"TryExec of a missing program", "[Desktop Entry]\nTryExec=/nowhere/drivane\nExec=drivane\n", false},
    };
    InstallProgram();
    for (const Case& c : cases) {
        // Takes away the entry of the case before. Removing a file that is not there is no error,
        // so the first round passes as well.
        std::filesystem::remove(UserEntry());
        if (!c.entry.empty()) {
            WriteBytes(UserEntry(), c.entry);
        }
        // A new record for each case, so no answer can be carried over from an earlier entry.
        EXPECT_EQ(MakeStartAtLogin(Program())->IsEnabled(), c.enabled) << c.what;
    }
}

TEST_F(StartAtLoginXdgTest, SwitchingOnWritesAnEntryThatReadsBackAndOffRemovesIt) {
    InstallProgram();
    const auto record = MakeStartAtLogin(Program());
    record->SetEnabled(true);
    EXPECT_TRUE(record->IsEnabled());
    const std::string text = ReadBytes(UserEntry());
    // The newlines on both sides make this match a whole line, so neither a TryExec line nor a
    // longer path passes. It counts on the home's path having no characters that Exec would quote
    // or escape.
    EXPECT_NE(text.find("\nExec=" + Program() + "\n"), std::string::npos) << text;
    EXPECT_EQ(EntryNames(home.file(".config/autostart")), std::vector<std::string>{"drivane.desktop"})
        << "no temporary file stays behind";

    record->SetEnabled(false);
    EXPECT_FALSE(record->IsEnabled());
    // ReadBytes gives this text for a file that is not there: with no system-wide entry to
    // override, the user's entry is deleted and not just hidden.
    EXPECT_EQ(ReadBytes(UserEntry()), "<missing>");
    record->SetEnabled(false);  // nothing left to remove is no error
}

TEST_F(StartAtLoginXdgTest, SwitchingOnReplacesAHiddenEntry) {
    InstallProgram();
    WriteBytes(UserEntry(), "[Desktop Entry]\nExec=/old/drivane\nHidden=true\n");
    MakeStartAtLogin(Program())->SetEnabled(true);
    // A second record reads the entry from disk, whatever the first one may hold.
    EXPECT_TRUE(MakeStartAtLogin(Program())->IsEnabled());
    // The old entry is replaced as a whole; the key has to be gone, not set to false.
    EXPECT_EQ(ReadBytes(UserEntry()).find("Hidden"), std::string::npos);
}

// A system-wide entry (an administrator's) is switched off for this user by a hidden entry of the user's
// own, as freedesktop.org's autostart rules have it; removing the user's entry would leave it on.
TEST_F(StartAtLoginXdgTest, ASystemWideEntryIsSwitchedOffByAHiddenUserEntry) {
    WriteBytes(SystemEntry(), "[Desktop Entry]\nType=Application\nExec=drivane\n");
    const auto record = MakeStartAtLogin(Program());
    // The user has no entry yet, so the system-wide one decides.
    EXPECT_TRUE(record->IsEnabled());
    record->SetEnabled(false);
    EXPECT_FALSE(record->IsEnabled());
    EXPECT_NE(ReadBytes(UserEntry()).find("Hidden=true"), std::string::npos);
}

TEST_F(StartAtLoginXdgTest, AnEntryThatCannotBeWrittenIsAnErrorNamingIt) {
    // A plain file in the folder's place stops the entry from being created even when the tests
    // run as root, which permission bits would not.
    WriteBytes(home.file(".config/autostart"), "a file where the folder should be");
    const auto record = MakeStartAtLogin(Program());
    try {
        record->SetEnabled(true);
        FAIL() << "no error";
    } catch (const Exception& error) {
        // rfind with position 0 matches only at the very start, so the message may go on after the
        // entry's path.
        EXPECT_EQ(std::string(error.what())
                      .rfind("Cannot set Drivane to start at login: unable to write to " + UserEntry(), 0),
                  0u)
            << error.what();
    }
    // The failed call must not leave the switch reading as on.
    EXPECT_FALSE(record->IsEnabled());
}

TEST(AutostartEntryTest, ExecQuotesAndEscapesOnlyReservedCharacters) {
    // Spaces, quotes, "$", backticks and backslashes put the whole path in double quotes; "%" is
    // doubled without them. Inside the quotes there are two rounds of escaping: first a backslash
    // goes before a double quote, "$", backtick or backslash, then every backslash is doubled for
    // the desktop file's own string rules. One backslash thus becomes two and then four, and a "$"
    // ends up behind two. An apostrophe needs the quotes but no backslash.
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/drivane", "/usr/bin/drivane"},
        {"/opt/My Apps/drivane", R"("/opt/My Apps/drivane")"},
        {"/opt/100%/drivane", "/opt/100%%/drivane"},
        {R"(/opt/a"b$c`d/drivane)", R"("/opt/a\\"b\\$c\\`d/drivane")"},
        {R"(/opt/back\slash/drivane)", R"("/opt/back\\\\slash/drivane")"},
        {"/opt/it's/drivane", R"("/opt/it's/drivane")"},
    };
    for (const auto& [path, written] : cases) {
        EXPECT_EQ(autostart::ExecArgument(path), written) << path;
    }
}

}  // namespace
}  // namespace drivane::test
