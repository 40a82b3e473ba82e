/*
 * Runs the form's start-up against prepared settings files and checks what it leaves behind: the
 * controls, the timers, the desktop calls, the reported errors and the file itself. A test writes
 * its settings and adjusts fixture state such as the tray or the clock first, since Start reads
 * them; only then does it inspect the form it gets back. Checks on visibility also need show() and
 * a short wait, because the window settles only after the event loop has run. The table of
 * LoadCase rows covers single options, while the separate tests cover options that interact and
 * input that cannot be read.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "platform/LineEnd.h"
#include "settings/IniDateTime.h"
#include "settings/IniFile.h"
#include "settings/RegionalFormats.h"
#include "tray/NotifyIcon.h"
#include "ui/FormFixture.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TCheckListBox.h"
#include "ui/controls/TPathLabel.h"
#include "ui/controls/TSpinEdit.h"
#include "ui/controls/TTimer.h"
#include "wallpaper/ActiveDesktopSetter.h"

namespace drivane::test {
namespace {

using StartupTest = FormTest;

// Turns the rows into text, with " [x]" after a ticked one, so that a single comparison covers
// order, paths and ticks together.
std::vector<QString> Entries(const TCheckListBox& list) {
    std::vector<QString> entries;
    for (int i = 0; i < list.Count(); ++i) {
        entries.push_back(list.Item(i) + (list.Checked(i) ? " [x]" : ""));
    }
    return entries;
}

// The baseline for the other tests: with no file, STRETCH=0 is the one key written, and the other
// options show their defaults without being stored.
TEST_F(StartupTest, FirstStartWithoutSettingsLeavesOnlyStretchOff) {
    TestForm& f = Start();

    const std::string nl(kNativeLineEnd);  // a new file takes the system's own line end
    EXPECT_EQ(Settings(), "[DRIVANE]" + nl + "STRETCH=0" + nl);
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"stretch 0", "refresh", "active apply"}));
    EXPECT_TRUE(presenter.errors.empty());
    EXPECT_FALSE(f.Tiled->Checked());
    EXPECT_FALSE(f.Stretched->Checked());
    EXPECT_EQ(f.StretchModeBox->currentText(), "Exactly");
    EXPECT_FALSE(f.StretchModeBox->isEnabled());
    EXPECT_FALSE(f.autoclose->Checked());
    EXPECT_FALSE(f.AutoChange->Checked());
    EXPECT_FALSE(f.UseActiveDeskTop->Checked());
    EXPECT_FALSE(f.TimedChange->Checked());
    EXPECT_FALSE(f.ShowEachOnce->Checked());
    EXPECT_FALSE(f.PreviousWallpaper1->isEnabled()) << "no previous picture yet";
    EXPECT_TRUE(f.bmpfile->Checked() && f.giffile->Checked() && f.jpgfile->Checked());
    EXPECT_TRUE(f.pngfile->Checked() && f.webpfile->Checked() && f.heicfile->Checked());
    // Index -1 means that no interval is chosen; the text shown then is a prompt and not an entry
    // of the list.
    EXPECT_EQ(f.ChangeTime->currentIndex(), -1);
    EXPECT_EQ(f.ChangeTime->currentText(), "Select Time");
    EXPECT_EQ(f.CloseTime->Value(), 30);
    EXPECT_EQ(f.imglabel->text(), "N/A.");
    EXPECT_EQ(f.LastImgLabel->text(), "N/A.");
    EXPECT_EQ(f.TimeLabel->text(),
              RegionalFormats::System().FormatTimeLabel(DateTimeFromQDateTime(clock.now)));
    // With no LASTCHANGED stored, the start itself counts as the last change. The fixture's clock
    // supplies the time, so an exact comparison works.
    EXPECT_EQ(f.LastChangeTime, DateTimeFromQDateTime(clock.now));
    EXPECT_EQ(f.CheckListBox1->Count(), 0);
    // -1 stands for no DIRn key at all, because 0 is a usable number: DIR0 names a directory in a
    // later test.
    EXPECT_EQ(f.HighestDirNumber, -1);
    EXPECT_EQ(f.autoclose->toolTip(), "Close the program automatically after 30 seconds");
    // The tag is one more than the seconds in the close-time box: 30 gives 31 here, and 60 gives
    // 61 in the CloseTime100 case.
    EXPECT_EQ(f.CloseTimer->Tag, 31);
    EXPECT_FALSE(f.CloseTimer->Enabled());
    EXPECT_FALSE(f.ChangeTimer->Enabled());
    EXPECT_TRUE(f.NotifyIcon1->Active());
    EXPECT_EQ(f.changes, 0);
    // This flag and the button's capital D show that start-up ran to its end; when it breaks off
    // at a bad directory key, both stay different.
    EXPECT_TRUE(f.DirectoryListShown);
    EXPECT_EQ(f.BtnAddDir->text(), "Add Directories");

    f.show();
    QTest::qWait(10);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.isMinimized());
}

// One row of the option table. The name also becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores, or GoogleTest rejects it.
struct LoadCase {
    const char* name;
    const char* drivaneSection;  // lines of [DRIVANE]
    std::function<void(TestForm&)> check;
    const char* fileAfter;  // whole file after start-up
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in LoadCase's namespace;
// without it, a failure would print the struct as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadOptionTest : public FormTest, public ::testing::WithParamInterface<LoadCase> {};

// STRETCH=1 is put before the lines of the case because a missing STRETCH would itself be written
// at start-up. Comparing the whole file afterwards also catches a write to a key the case does not
// mention.
TEST_P(LoadOptionTest, LoadsAndWritesBackAsTheBoxesDemand) {
    const LoadCase& c = GetParam();
    WriteSettings(std::string("[DRIVANE]\nSTRETCH=1\n") + c.drivaneSection);
    TestForm& f = Start();
    EXPECT_TRUE(presenter.errors.empty());
    c.check(f);
    EXPECT_EQ(Settings(), c.fileAfter);
}

// A value is rewritten only where the control ends up holding something else: TILE=2 ticks the box
// and becomes 1, CLOSETIME=1 is raised to 2 and stored so, but 0x1E already equals 30 and keeps
// its spelling. A word in place of a number acts like a missing key: "yes" leaves Tile off, its
// default.
INSTANTIATE_TEST_SUITE_P(
    Keys, LoadOptionTest,
    ::testing::Values(
        LoadCase{"Tile2", "TILE=2\n", [](TestForm& f) { EXPECT_TRUE(f.Tiled->Checked()); },
                 "[DRIVANE]\nSTRETCH=1\nTILE=1\n"},
        LoadCase{"TileYes", "TILE=yes\n", [](TestForm& f) { EXPECT_FALSE(f.Tiled->Checked()); },
                 "[DRIVANE]\nSTRETCH=1\nTILE=yes\n"},
        // How to stretch is shown as it acts: anything but 1 and 2 stretches exactly. Loading writes nothing.
        LoadCase{"StretchModeFill", "STRETCHMODE=1\n",
                 [](TestForm& f) {
                     EXPECT_EQ(f.StretchModeBox->currentText(), "Fill");
                     EXPECT_TRUE(f.StretchModeBox->isEnabled());
                 },
                 "[DRIVANE]\nSTRETCH=1\nSTRETCHMODE=1\n"},
        LoadCase{"StretchModeFit", "STRETCHMODE=2\n",
                 [](TestForm& f) { EXPECT_EQ(f.StretchModeBox->currentText(), "Fit"); },
                 "[DRIVANE]\nSTRETCH=1\nSTRETCHMODE=2\n"},
        LoadCase{"StretchModeUnknown", "STRETCHMODE=3\n",
                 [](TestForm& f) { EXPECT_EQ(f.StretchModeBox->currentText(), "Exactly"); },
                 "[DRIVANE]\nSTRETCH=1\nSTRETCHMODE=3\n"},
        LoadCase{"StretchModeWord", "STRETCHMODE=fit\n",
                 [](TestForm& f) { EXPECT_EQ(f.StretchModeBox->currentText(), "Exactly"); },
                 "[DRIVANE]\nSTRETCH=1\nSTRETCHMODE=fit\n"},
        LoadCase{"CloseTime100", "CLOSETIME=100\n",
                 [](TestForm& f) {
                     // 100 is above the box's upper limit, so it becomes 60, and the tag, the
                     // tooltip and the stored value all follow the limited number.
                     EXPECT_EQ(f.CloseTime->Text(), "60");
                     EXPECT_EQ(f.CloseTimer->Tag, 61);
                     EXPECT_EQ(f.autoclose->toolTip(), "Close the program automatically after 60 seconds");
                 },
                 "[DRIVANE]\nSTRETCH=1\nCLOSETIME=60\n"},
        LoadCase{"CloseTime1", "CLOSETIME=1\n", [](TestForm& f) { EXPECT_EQ(f.CloseTime->Value(), 2); },
                 "[DRIVANE]\nSTRETCH=1\nCLOSETIME=2\n"},
        LoadCase{"CloseTimeHex", "CLOSETIME=0x1E\n", [](TestForm& f) { EXPECT_EQ(f.CloseTime->Value(), 30); },
                 "[DRIVANE]\nSTRETCH=1\nCLOSETIME=0x1E\n"},
        LoadCase{"ChangeTimeEmpty", "CHANGETIME=\n",
                 [](TestForm& f) {
                     // An empty value selects nothing, just like 14, which is one past the last
                     // entry, 13. Neither is corrected in the file.
                     EXPECT_EQ(f.ChangeTime->currentIndex(), -1);
                     EXPECT_EQ(f.ChangeTime->currentText(), "Select Time");
                 },
                 "[DRIVANE]\nSTRETCH=1\nCHANGETIME=\n"},
        LoadCase{"ChangeTime13", "CHANGETIME=13\n",
                 [](TestForm& f) { EXPECT_EQ(f.ChangeTime->currentText(), "2 Weeks"); },
                 "[DRIVANE]\nSTRETCH=1\nCHANGETIME=13\n"},
        LoadCase{"ChangeTimeOutOfRange", "CHANGETIME=14\n",
                 [](TestForm& f) { EXPECT_EQ(f.ChangeTime->currentIndex(), -1); },
                 "[DRIVANE]\nSTRETCH=1\nCHANGETIME=14\n"},
        LoadCase{"TypesOff", "DOBMP=0\nDOGIF=no\nDOJPG=-1\nDOPNG=0\nDOWEBP=1\nDOHEIC=0\n",
                 [](TestForm& f) {
                     EXPECT_FALSE(f.bmpfile->Checked());
                     // "no" is not a number, so the type keeps its default, which is on; only
                     // DOBMP, DOPNG and DOHEIC, stored as 0, are switched off. The -1 of DOJPG
                     // counts as on.
                     EXPECT_TRUE(f.giffile->Checked());
                     EXPECT_TRUE(f.jpgfile->Checked());
                     EXPECT_FALSE(f.pngfile->Checked());
                     EXPECT_TRUE(f.webpfile->Checked());
                     EXPECT_FALSE(f.heicfile->Checked());
                 },
                 "[DRIVANE]\nSTRETCH=1\nDOBMP=0\nDOGIF=no\nDOJPG=-1\nDOPNG=0\nDOWEBP=1\nDOHEIC=0\n"},
        LoadCase{"ShowEachOnce", "SHUFFLE=1\n", [](TestForm& f) { EXPECT_TRUE(f.ShowEachOnce->Checked()); },
                 "[DRIVANE]\nSTRETCH=1\nSHUFFLE=1\n"},
        LoadCase{"EmptyActualFile", "ACTUALFILE=\nLASTFILE=/p/a.jpg\n",
                 [](TestForm& f) {
                     // A key that is present but empty gives an empty label; "N/A." appears only
                     // when the key is missing.
                     EXPECT_EQ(f.imglabel->text(), "");
                     EXPECT_EQ(f.LastImgLabel->text(), "/p/a.jpg");
                 },
                 "[DRIVANE]\nSTRETCH=1\nACTUALFILE=\nLASTFILE=/p/a.jpg\n"},
        LoadCase{"AutoCloseAndTimedChange", "AUTOCLOSE=1\nTIMEDCHANGE=1\n",
                 [](TestForm& f) {
                     // The two options exclude each other, and timed change wins: auto-close is
                     // unticked, stored as 0, and its countdown never starts.
                     EXPECT_FALSE(f.autoclose->Checked());
                     EXPECT_TRUE(f.TimedChange->Checked());
                     EXPECT_TRUE(f.ChangeTimer->Enabled());
                     EXPECT_FALSE(f.CloseTimer->Enabled());
                     // With neither an interval nor a last change stored, no change is due yet.
                     EXPECT_EQ(f.changes, 0);
                 },
                 "[DRIVANE]\nSTRETCH=1\nAUTOCLOSE=0\nTIMEDCHANGE=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, TimedChangeAloneEndsInTheTrayAndAutoCloseMinimises) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nTIMEDCHANGE=1\n");
    TestForm& f = Start();
    f.show();
    QTest::qWait(10);
    EXPECT_FALSE(f.isVisible());

    // Without a tray the window stays minimised with its taskbar entry: hidden, it could not come back.
    form.reset();
    // Set before the next Start so that the new form comes up without a tray. The settings are not
    // rewritten, so TIMEDCHANGE=1 still applies; the reference f belongs to the form just reset
    // and must not be used any more.
    trayAvailable = false;
    TestForm& noTray = Start();
    noTray.show();
    QTest::qWait(10);
    EXPECT_TRUE(noTray.isVisible());
    EXPECT_TRUE(noTray.isMinimized());
    // Put back before the third start, so that the minimised window there is due to AUTOCLOSE and
    // not to a missing tray.
    trayAvailable = true;

    form.reset();
    WriteSettings("[DRIVANE]\nSTRETCH=1\nAUTOCLOSE=1\n");
    TestForm& g = Start();
    g.show();
    QTest::qWait(10);
    EXPECT_TRUE(g.isVisible());
    EXPECT_TRUE(g.isMinimized());
    EXPECT_TRUE(g.CloseTimer->Enabled());
}

// The single call shows that start-up with Active Desktop on sets neither the tile nor the stretch
// style and asks for no refresh. Nothing in the file changes either.
TEST_F(StartupTest, ActiveDesktopOnHandsOverTheBitmapBeforeAnyChange) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nACTIVEDESKTOP=1\n");
    Start();
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"active set"});
    EXPECT_EQ(Settings(), "[DRIVANE]\nSTRETCH=1\nACTIVEDESKTOP=1\n");
}

// A settings file from a system with an Active Desktop: here the option is kept and shown, but disabled, and
// start-up goes on to load everything after it.
TEST_F(StartupTest, WithoutAnActiveDesktopTheStoredOptionIsKeptAndStartUpGoesOn) {
    const std::string pictures = home.file("pictures");
    WriteSettings("[DRIVANE]\nSTRETCH=1\nACTIVEDESKTOP=1\nDOGIF=0\n[DIRECTORIES]\nDIR0=" + pictures + "\n");
    // Writing a file makes the directory exist; a DIRn entry whose directory is missing would not
    // be listed, and the count below would be 0.
    WriteBytes(pictures + "/a.jpg", "");
    ActiveDesktopSetter withoutShell{ShellActiveDesktopFactory{}};  // Linux's, for one
    // Has to replace the fixture's setter before Start, because start-up decides whether the box
    // is enabled.
    activeDesktop = &withoutShell;
    TestForm& f = Start();

    EXPECT_TRUE(presenter.errors.empty()) << presenter.errors.front().toStdString();
    EXPECT_TRUE(f.UseActiveDeskTop->Checked());
    EXPECT_FALSE(f.UseActiveDeskTop->isEnabled());
    EXPECT_EQ(f.UseActiveDeskTop->toolTip(), "This system has no Active Desktop");
    // DOGIF and DIR0 come after ACTIVEDESKTOP in the file, so these checks show that loading went
    // past the unavailable option.
    EXPECT_FALSE(f.giffile->Checked());
    EXPECT_EQ(f.CheckListBox1->Count(), 1);
    EXPECT_TRUE(f.DirectoryListShown);
    EXPECT_EQ(IniFile(SettingsPath()).ReadString("DRIVANE", "ACTIVEDESKTOP", ""), "1");
}

// Two reasons for a change hold at once: AUTOCHANGE asks for one at every start, and the last
// change was three days ago. One change serves both, and the last change time moves to now.
TEST_F(StartupTest, ChangeAtStartWithOverdueTimedChangeChangesOnce) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nAUTOCHANGE=1\nTIMEDCHANGE=1\nCHANGETIME=0\n");
    {
        // The inner scope ends this IniFile before Start opens the same path.
        IniFile settings(SettingsPath());
        WriteDateTime(settings, "DRIVANE", "LASTCHANGED", DateTimeFromQDateTime(clock.now.addDays(-3)));
    }
    TestForm& f = Start();
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.LastChangeTime, DateTimeFromQDateTime(clock.now));
}

// Entry 6 is an interval of 60 minutes, and the limit is inclusive: 59 minutes ago gives no
// change, exactly 60 gives one.
TEST_F(StartupTest, TimedChangeAtStartChangesOnlyWhenTheIntervalHasPassed) {
    for (const auto& [minutesAgo, expectedChanges] : {std::pair{59, 0}, std::pair{60, 1}}) {
        // Rewritten in each round, so that nothing stored by the previous start affects the next.
        WriteSettings("[DRIVANE]\nSTRETCH=1\nTIMEDCHANGE=1\nCHANGETIME=6\n");
        {
            IniFile settings(SettingsPath());
            WriteDateTime(settings, "DRIVANE", "LASTCHANGED",
                          DateTimeFromQDateTime(clock.now.addSecs(-60 * minutesAgo)));
        }
        EXPECT_EQ(Start().changes, expectedChanges) << minutesAgo << " minutes ago";
    }
}

// Unlike timed change, a change at start leaves auto-close on, so its countdown still runs
// afterwards. TIMEDCHANGE is missing, hence the idle change timer.
TEST_F(StartupTest, ChangeAtStartComesBeforeTheCountdown) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nAUTOCHANGE=1\nAUTOCLOSE=1\n");
    TestForm& f = Start();
    EXPECT_EQ(f.changes, 1);
    EXPECT_TRUE(f.CloseTimer->Enabled());
    EXPECT_FALSE(f.ChangeTimer->Enabled());
}

// A date that cannot be parsed is treated like a missing one, giving the same time as a first
// start.
TEST_F(StartupTest, LastChangedUnreadableFallsBackToTheStartTime) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nLASTCHANGED=yesterday-ish\n");
    TestForm& f = Start();
    EXPECT_EQ(f.LastChangeTime, DateTimeFromQDateTime(clock.now));
}

TEST_F(StartupTest, DirectoryListFollowsTheNumberRules) {
    const std::string pics = home.file("Pics");
    const std::string cats = home.file("Pics/Cats");
    const std::string zoo = home.file("zoo");
    // Creating Pics/Cats creates Pics as well; "gone" is left out on purpose, so that DIR4 points
    // nowhere.
    for (const std::string& dir : {cats, zoo}) {
        WriteBytes(dir + "/.keep", "");
    }
    // Ticks belong to the number, not to the path: DIR3 and DIR9 both name Cats, but only DIR3 has
    // a 1 under [CHECKED], so one of the two rows is ticked. Zoo appears twice because DIR007
    // takes DIR7's value, and the rows come out by path, not by number or by their place in the
    // file.
    WriteSettings("[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\nDIR007=" + pics + "\nDIR7=" + zoo + "\nDIR3=" + cats +
                  "\nDIR4=" + home.file("gone") + "\nDIR5=N/A\nDIR9=" + cats + "\nDIR1=" + pics +
                  "\n[CHECKED]\nDIR3=1\nDIR1=0\n");
    TestForm& f = Start();

    // DIR007 is read under DIR7; DIR4 points nowhere; DIR5 holds no directory; DIR9 repeats DIR3's path.
    EXPECT_EQ(Entries(*f.CheckListBox1),
              (std::vector<QString>{QString::fromStdString(pics), QString::fromStdString(cats) + " [x]",
                                    QString::fromStdString(cats), QString::fromStdString(zoo),
                                    QString::fromStdString(zoo)}));
    // Numbers count even when their entry is not listed; here the highest, 9, is the repeated
    // Cats.
    EXPECT_EQ(f.HighestDirNumber, 9);
    EXPECT_TRUE(presenter.errors.empty());
}

// The keys are taken in file order, and DIRx ends the run: DIR2 has been counted by then, DIR5 has
// not, so the highest number stays 2.
TEST_F(StartupTest, UnreadableDirectoryNumberStopsStartUpButShowsTheWindow) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nTIMEDCHANGE=0\n[DIRECTORIES]\nDIR2=N/A\nDIRx=/tmp\nDIR5=N/A\n");
    TestForm& f = Start();

    EXPECT_EQ(presenter.errors, std::vector<QString>{"'x' is not a valid integer value."});
    EXPECT_EQ(presenter.captions, std::vector<QString>{"Drivane"});
    EXPECT_EQ(f.HighestDirNumber, 2);
    // The steps after filling the list did not run.
    EXPECT_EQ(f.CloseTimer->Tag, 31);
    // Timed change was never switched on, so the timer stays off.
    EXPECT_FALSE(f.ChangeTimer->Enabled());
    EXPECT_FALSE(f.DirectoryListShown);
    // The small d is the caption the button has until the list is shown; a completed start-up
    // changes it to "Add Directories".
    EXPECT_EQ(f.BtnAddDir->text(), "Add directories");
    f.show();
    QTest::qWait(10);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(StartupTest, UnwritableSettingsFolderReportsOnceAndGoesOn) {
    // A plain file at the folder's path keeps the settings file from being created, so storing the
    // initial STRETCH=0 fails.
    WriteBytes(paths::ConfigDirectory(), "a file where the folder should be");
    TestForm& f = Start();

    EXPECT_EQ(presenter.errors,
              std::vector<QString>{QString::fromStdString("Unable to write to " + SettingsPath() + ".")});
    EXPECT_FALSE(f.Stretched->Checked());
    // The stretch and refresh calls of a normal first start are missing after the failed write,
    // yet the steps behind them still run, down to the tray icon.
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(f.CheckListBox1->Count(), 0);
    EXPECT_FALSE(f.ChangeTimer->Enabled());
    EXPECT_TRUE(f.NotifyIcon1->Active());
}

// Combines a byte order mark, a key before any section, control bytes, overlong values and 50000
// directory keys; the valid keys among them must still load.
TEST_F(StartupTest, DamagedSettingsFileReadsByTheRules) {
    std::string text = "\xEF\xBB\xBFORPHAN=1\r\n[DRIVANE]\r\nSTRETCH=1\r\n";
    // The zero byte is added as a string of its own with an explicit length, because one built
    // from a plain literal would stop at it.
    text += "JUNK=" + std::string("\x01\x02\xff\xfe", 4) + std::string(1, '\0') + "x\r\n";
    text += "LONG=" + std::string(100000, 'z') + "\r\n";
    text += "TILE=1\r\nACTUALFILE=" + std::string(3000, 'p') + "\r\n[DIRECTORIES]\r\n";
    for (int i = 0; i < 50000; ++i) {
        // None of these directories exists, so the list stays empty while their numbers still
        // count.
        text += "DIR" + std::to_string(i) + "=" + home.file("missing" + std::to_string(i)) + "\r\n";
    }
    text += "[CHECKED]\r\nDIR1=1";  // no final line end
    WriteSettings(text);
    TestForm& f = Start();

    EXPECT_TRUE(presenter.errors.empty());
    EXPECT_TRUE(f.Tiled->Checked());
    EXPECT_TRUE(f.Stretched->Checked());
    // The label takes 2047 of the 3000 characters; the file keeps the full value, as the final
    // comparison shows.
    EXPECT_EQ(f.imglabel->text().size(), 2047);
    // Every key name counts, however long the list.
    EXPECT_EQ(f.HighestDirNumber, 49999);
    EXPECT_EQ(f.CheckListBox1->Count(), 0);
    // Nothing differed from the boxes' states except TILE, which was written back in place.
    EXPECT_EQ(Settings(), text);
}

}  // namespace
}  // namespace drivane::test
