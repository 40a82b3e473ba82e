/*
 * Runs wallpaper changes through the real window and checks what they leave behind. Each test
 * first writes its picture files and a settings file into a temporary home, then calls Start(),
 * because the window reads its settings while starting up. Tests of the random change set
 * realChange, without which a click on Button2 only counts and stamps the time. The results are
 * then read back from the settings file, the presenter's errors, the recorded desktop calls and
 * the converted bitmap.
 */
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <set>

#include "settings/IniFile.h"
#include "support/Pictures.h"
#include "ui/FormFixture.h"
#include "ui/TOpenPictureDialog.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TDirectoryListBox.h"
#include "ui/controls/TFileList.h"
#include "ui/controls/TPathLabel.h"

namespace drivane::test {
namespace {

class ChangeTest : public FormTest {
protected:
    // Writes a one-coloured picture and returns its path. A failed write is recorded without
    // stopping the test. The 32 by 24 size is what the tests later expect of the converted bitmap.
    std::string Picture(const std::string& relative, Qt::GlobalColor colour) {
        const std::string path = home.file(relative);
        EXPECT_TRUE(WritePicture(path, 32, 24, colour)) << path;
        return path;
    }
    std::string Key(const char* key) { return IniFile(SettingsPath()).ReadString("DRIVANE", key, "<none>"); }
};

TEST_F(ChangeTest, ChangeFromTheListedFoldersAppliesAnotherPicture) {
    const std::string a = Picture("pics/a.jpg", Qt::red);
    const std::string b = Picture("pics/sub/b.gif", Qt::green);
    const std::string c = Picture("pics/c.bmp", Qt::blue);
    // Never expected among the applied pictures, and not counted in the three files of the list
    // below.
    Picture("pics/.hidden.jpg", Qt::black);
    WriteSettings("[DRIVANE]\nSTRETCH=1\nACTUALFILE=" + a + "\n[DIRECTORIES]\nDIR0=" + home.file("pics") +
                  "\n[CHECKED]\nDIR0=1\n");
    TestForm& f = Start();
    f.realChange = true;
    // A settings file from before the per-monitor and once-each options, on two monitors: one picture for
    // all of them, picked as ever.
    f.monitors = {{"LEFT", QRect(0, 0, 800, 600)}, {"RIGHT", QRect(800, 0, 600, 800)}};

    std::set<std::string> applied;
    // The pick is random, so one click proves little. With three pictures and the current one
    // excluded, two candidates remain each time; if both are equally likely, twelve clicks miss
    // one of the three in about 1 of 1024 runs. Fewer clicks would make a miss more likely.
    for (int i = 0; i < 12; ++i) {
        // Read before the click, since the change overwrites ACTUALFILE and moves its old value to
        // LASTFILE.
        const std::string before = Key("ACTUALFILE");
        f.Button2->click();
        const std::string now = Key("ACTUALFILE");
        EXPECT_NE(now, before) << "the current picture is never picked while another exists";
        EXPECT_EQ(Key("LASTFILE"), before);
        applied.insert(now);
    }
    EXPECT_EQ(applied, (std::set<std::string>{a, b, c}));
    // The mark DIR0=1 under CHECKED brings in the subfolder: a.jpg, c.bmp and sub/b.gif make
    // three.
    EXPECT_EQ(f.FileList->Count(), 3);
    EXPECT_TRUE(presenter.errors.empty());
    const QImage bitmap(QString::fromStdString(paths::ConvertedBitmapPath()), "BMP");
    // The bitmap keeps the picture's own size, even with STRETCH=1 and larger monitors.
    EXPECT_EQ(bitmap.size(), QSize(32, 24));
    EXPECT_EQ(f.imglabel->text(), QString::fromStdString(Key("ACTUALFILE")));
    EXPECT_FALSE(std::filesystem::exists(paths::ShownPicturesFilePath()))
        << "no round while the option is off";
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    EXPECT_TRUE(std::none_of(desktop.calls.begin(), desktop.calls.end(),
                             [](const std::string& call) { return call.rfind("monitors", 0) == 0; }));
    EXPECT_FALSE(std::filesystem::exists(paths::MonitorBitmapPath("RIGHT")));
    EXPECT_EQ(Settings().find("[MONITORS]"), std::string::npos);
}

// Ticked, the changes go through every picture before any comes again; a picture that cannot be shown
// counts as shown, so it does not hold the round up.
TEST_F(ChangeTest, ShowEveryPictureOnceGoesThroughTheFoldersBeforeRepeating) {
    std::set<std::string> pictures;
    for (int i = 0; i < 6; ++i) {
        pictures.insert(Picture("pics/" + std::to_string(i) + ".bmp", Qt::red));
    }
    const std::string bad = home.file("pics/sub/bad.jpg");
    // The file is picked by its name and fails only when it is loaded, which makes it the seventh
    // picture of the round.
    WriteBytes(bad, "not a picture");
    pictures.insert(bad);
    WriteSettings("[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\nDIR0=" + home.file("pics") + "\n[CHECKED]\nDIR0=1\n");
    TestForm& f = Start();
    f.realChange = true;
    f.ShowEachOnce->click();
    // Stops the test here if the tick was not stored, as the loop below relies on it.
    ASSERT_EQ(Key("SHUFFLE"), "1");

    std::set<std::string> applied;
    // Seven clicks for seven pictures: insert() reports false on a repeat, and the comparison
    // after the loop shows that none was left out. The damaged file must reach ACTUALFILE too.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        f.Button2->click();
        EXPECT_TRUE(applied.insert(Key("ACTUALFILE")).second) << Key("ACTUALFILE") << " came twice";
    }
    EXPECT_EQ(applied, pictures);
    EXPECT_EQ(presenter.errors.size(), 1u) << "the damaged picture was tried once";
    EXPECT_TRUE(std::filesystem::exists(paths::ShownPicturesFilePath()));
    // The eighth click opens a new round in which every picture is allowed again, except that the
    // last one must not follow itself.
    const std::string last = Key("ACTUALFILE");
    f.Button2->click();
    EXPECT_NE(Key("ACTUALFILE"), last) << "a new round starts with another picture";
}

// The box takes effect only with more than one monitor; with one, the change is the single picture's, as
// before.
TEST_F(ChangeTest, ADifferentPictureOnEachMonitor) {
    const std::string a = Picture("pics/a.jpg", Qt::red);
    const std::string b = Picture("pics/b.gif", Qt::green);
    const std::string c = Picture("pics/c.bmp", Qt::blue);
    WriteSettings("[DRIVANE]\n[DIRECTORIES]\nDIR0=" + home.file("pics") + "\n[CHECKED]\nDIR0=0\n");
    TestForm& f = Start();
    f.realChange = true;
    EXPECT_FALSE(f.PerMonitor->Checked()) << "off in an older settings file";
    f.PerMonitor->click();
    EXPECT_EQ(Key("PERMONITOR"), "1");

    // SessionMonitorList() hands out this vector, so changing it between clicks acts like plugging
    // a monitor in or out.
    f.monitors = {{"LEFT", QRect(0, 0, 800, 600)}};
    f.Button2->click();
    EXPECT_EQ(std::count_if(desktop.calls.begin(), desktop.calls.end(),
                            [](const std::string& call) { return call.rfind("monitors", 0) == 0; }),
              0);

    f.monitors.push_back({"RIGHT", QRect(800, 0, 800, 600)});
    for (int i = 0; i < 3; ++i) {
        desktop.calls.clear();
        f.Button2->click();
        // The second monitor's picture is stored under its name in MONITORS, while ACTUALFILE
        // holds the other one.
        const std::string right = IniFile(SettingsPath()).ReadString("MONITORS", "RIGHT", "<none>");
        EXPECT_NE(right, Key("ACTUALFILE")) << "the same picture on both";
        EXPECT_TRUE(right == a || right == b || right == c) << right;
        EXPECT_EQ(f.imglabel->text(), QString::fromStdString(Key("ACTUALFILE")));
        // Ends the test before the index below could run past the end.
        ASSERT_EQ(desktop.monitors.size(), 2u);
        EXPECT_EQ(desktop.monitors[1].bitmap, paths::MonitorBitmapPath("RIGHT"));
    }
    EXPECT_TRUE(presenter.errors.empty());
}

TEST_F(ChangeTest, NothingToPickChangesNothing) {
    Picture("pics/a.jpg", Qt::red);
    // DOJPG=0 switches off the type of the only picture, so the scan of both entries finds nothing
    // to pick.
    WriteSettings("[DRIVANE]\nSTRETCH=1\nDOJPG=0\n[DIRECTORIES]\nDIR0=" + home.file("pics") +
                  "\nDIR1=" + home.file("pics") + "\n");
    TestForm& f = Start();
    f.realChange = true;
    // Taken after Start(), as is the clearing of the calls, so that only the click's own effects
    // are compared.
    const std::string before = Settings();
    desktop.calls.clear();
    f.Button2->click();
    EXPECT_EQ(Settings(), before);
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_TRUE(presenter.errors.empty());
    EXPECT_FALSE(std::filesystem::exists(paths::ConvertedBitmapPath()));
}

// The list holds two entries but just one picture, the current one. The change must settle for it
// again instead of looking for a different one without end.
TEST_F(ChangeTest, FolderListedTwiceHoldingOnlyTheCurrentPicture) {
    const std::string a = Picture("pics/a.jpg", Qt::red);
    WriteSettings("[DRIVANE]\nSTRETCH=1\nACTUALFILE=" + a + "\n[DIRECTORIES]\nDIR0=" + home.file("pics") +
                  "\nDIR1=" + home.file("pics") + "\n");
    TestForm& f = Start();
    f.realChange = true;
    f.Button2->click();
    EXPECT_EQ(f.FileList->Items(), (std::vector<std::string>{a, a}));
    EXPECT_EQ(Key("ACTUALFILE"), a);
    EXPECT_EQ(Key("LASTFILE"), a);
}

TEST_F(ChangeTest, DamagedPictureIsReportedAndTheNextChangeTriesAgain) {
    const std::string bad = home.file("pics/bad.jpg");
    WriteBytes(bad, "not a picture");
    WriteSettings("[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\nDIR0=" + home.file("pics") + "\n");
    TestForm& f = Start();
    f.realChange = true;
    // The folder holds no other file, so the damaged one is sure to be picked.
    f.Button2->click();
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(presenter.errors[0].contains(QString::fromStdString(bad)))
        << presenter.errors[0].toStdString();
    EXPECT_EQ(f.LastChangeTime, DateTimeFromQDateTime(clock.now))
        << "start-up time, not stamped by the failure";
}

TEST_F(ChangeTest, ChooseImageUsesTheFilterOfTheEnabledTypesAndTheBrowsersFolder) {
    const std::string picked = Picture("pics/chosen.gif", Qt::yellow);
    WriteSettings("[DRIVANE]\nSTRETCH=1\nDOBMP=0\n");
    TestForm& f = Start();
    f.DirectoryListBox1->SetDirectory(home.path());
    // A name from earlier use, which must be cleared before the dialog opens.
    f.OpenPictureDialog1->FileName = QStringLiteral("left over");
    // Copies of the dialog's fields as they stood when it opened, taken before the Runner fills in
    // its own file name.
    struct Seen {
        QString filter, initialDir, fileName, title;
        int index = 0;
    } seen;
    // Captured by reference: the same Runner cancels now and confirms once this is set to true.
    bool confirm = false;
    f.OpenPictureDialog1->Runner = [&](TOpenPictureDialog& dialog, QWidget*) {
        seen = {dialog.Filter, dialog.InitialDir, dialog.FileName, dialog.Title, dialog.FilterIndex};
        dialog.FileName = QString::fromStdString(picked);
        return confirm;
    };

    f.Button3->click();  // cancelled
    // The Runner filled in a file name even here, but a cancelled dialog must not apply it.
    EXPECT_EQ(Key("ACTUALFILE"), "<none>");
    // DOBMP=0 takes *.bmp out of the list, while the types without a key in the settings stay in
    // it.
    EXPECT_TRUE(
        seen.filter.contains("Selected (*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.webp;*.heic;*.heif;*.avif)"));
    EXPECT_EQ(seen.index, 2);
    EXPECT_EQ(seen.initialDir, home.path());
    EXPECT_EQ(seen.fileName, "");
    EXPECT_EQ(seen.title, "Seleccionar Fondo De Pantalla");

    confirm = true;
    f.ChooseImage1->trigger();
    EXPECT_EQ(Key("ACTUALFILE"), picked);
    EXPECT_EQ(QImage(QString::fromStdString(paths::ConvertedBitmapPath()), "BMP").size(), QSize(32, 24));
}

// The window stays alive during a long scan; closing it there ends the change without applying anything.
TEST_F(ChangeTest, ClosingTheWindowDuringALongScanEndsTheChange) {
    // Enough files that the scan is still running when the close arrives.
    for (int i = 0; i < 3000; ++i) {
        WriteBytes(home.file("many/" + std::to_string(i) + ".jpg"), "x");
    }
    WriteSettings("[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\nDIR0=" + home.file("many") + "\n[CHECKED]\nDIR0=0\n");
    TestForm& f = Start();
    f.realChange = true;
    f.show();
    // Queued before the click, which blocks until the change ends. The close can therefore run
    // only if the scan itself lets events through.
    QTimer::singleShot(0, &f, [&f] { f.close(); });
    f.Button2->click();
    EXPECT_TRUE(f.IsClosed());
    // A shorter list shows that the scan stopped midway. None of the files is a real picture, so
    // going on to apply one would have left an error as well.
    EXPECT_LT(f.FileList->Count(), 3000);
    EXPECT_EQ(Key("ACTUALFILE"), "<none>");
    EXPECT_TRUE(presenter.errors.empty());
}

}  // namespace
}  // namespace drivane::test
