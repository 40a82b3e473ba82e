/*
 * Checks the list of picture folders: adding, removing and ticking entries, and how each step is
 * mirrored in the settings file. An entry with number N is stored as DIRN in both DIRECTORIES and
 * CHECKED, the second holding its check mark. The window switches between a folder browser, where
 * entries are added, and the list, where they are removed, and BtnAddDir toggles the two. Tests
 * must be in the right view before they click, because the other view's buttons do nothing.
 */
#include <QPushButton>
#include <QTest>

#include "settings/IniFile.h"
#include "ui/FormFixture.h"
#include "ui/controls/TCheckListBox.h"
#include "ui/controls/TDirectoryListBox.h"

namespace drivane::test {
namespace {

class DirectoriesTest : public FormTest {
protected:
    // Writing a file into each folder creates the folder. The click comes after Start() and leaves
    // every test in the browser view, ready for Add().
    void SetUp() override {
        for (const char* dir : {"Pics/Cats/Small", "Pics2", "Music"}) {
            WriteBytes(home.file(dir) + "/.keep", "");
        }
        Start();
        form->BtnAddDir->click();  // to the browser
    }
    std::string Dir(const char* relative) const { return home.file(relative); }
    // The root of the temporary folder's drive: "/" on Linux, "C:\" on Windows.
    std::string Root() const { return QDir::toNativeSeparators(QDir::rootPath()).toStdString(); }
    // Works only in the browser view, as AddDir is disabled in the other one.
    void Add(const std::string& directory) {
        form->DirectoryListBox1->SetDirectory(QString::fromStdString(directory));
        form->AddDir->click();
    }
    // Compares the whole text, case included, and gives -1 for a folder that is not listed, which
    // tests also use to check for absence.
    int IndexOf(const std::string& directory) const {
        for (int i = 0; i < form->CheckListBox1->Count(); ++i) {
            if (form->CheckListBox1->Item(i) == QString::fromStdString(directory)) {
                return i;
            }
        }
        return -1;
    }
    // The user ticks or unticks the entry's box.
    void Tick(const std::string& directory, bool checked) {
        // The folder must be listed, since Qt returns a null item for row -1. Changing the state
        // emits the list's change signal, so the window reacts as it does to a click, even while
        // the list is hidden.
        form->CheckListBox1->item(IndexOf(directory))->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    bool Checked(const std::string& directory) const {
        return form->CheckListBox1->Checked(IndexOf(directory));
    }
    std::string Stored(const char* section, const char* key) {
        return IniFile(SettingsPath()).ReadString(section, key, "<none>");
    }
};

TEST_F(DirectoriesTest, NumbersAreHandedOutOnceAndBothKeysGoWithAnEntry) {
    Add(Dir("Pics"));
    Add(Dir("Music"));
    EXPECT_EQ(Stored("DIRECTORIES", "DIR0"), Dir("Pics"));
    EXPECT_EQ(Stored("CHECKED", "DIR0"), "0");
    EXPECT_EQ(Stored("DIRECTORIES", "DIR1"), Dir("Music"));

    // The list can be given a selection while hidden, so only the button's own state keeps the
    // next click from removing Music.
    form->CheckListBox1->SetItemIndex(IndexOf(Dir("Music")));
    form->BtnDelDir->click();  // hidden in the browser view: switch back first
    EXPECT_NE(IndexOf(Dir("Music")), -1) << "a hidden button does nothing";
    form->BtnAddDir->click();
    form->BtnDelDir->click();
    EXPECT_EQ(IndexOf(Dir("Music")), -1);
    EXPECT_EQ(Stored("DIRECTORIES", "DIR1"), "<none>");
    EXPECT_EQ(Stored("CHECKED", "DIR1"), "<none>");

    form->BtnAddDir->click();
    Add(Dir("Pics2"));
    // Pics took 0 and Music took 1. Removing Music frees its keys but not its number, so Pics2
    // gets 2.
    EXPECT_EQ(Stored("DIRECTORIES", "DIR2"), Dir("Pics2"));
    EXPECT_EQ(form->HighestDirNumber, 2);

    form->CheckListBox1->SetItemIndex(-1);
    form->BtnAddDir->click();
    form->BtnDelDir->click();  // nothing selected: nothing happens
    EXPECT_EQ(form->CheckListBox1->Count(), 2);
    EXPECT_TRUE(presenter.notices.empty());
}

TEST_F(DirectoriesTest, SameTextIsNotAddedTwiceButAnotherCaseIs) {
    // A second folder whose name differs only in case, where the file system tells the two apart.
    WriteBytes(home.file("pics") + "/.keep", "");
    Add(Dir("Pics"));
    Add(Dir("Pics"));
    Add(Dir("pics"));
    EXPECT_EQ(form->CheckListBox1->Count(), 2);
    // Pics has number 0 and pics number 1; the refused repeat used up no number.
    EXPECT_EQ(form->HighestDirNumber, 1);
}

TEST_F(DirectoriesTest, AddingBelowACheckedParentUnchecksTheNearestParent) {
    Add(Root());
    Add(Dir("Pics"));
    // Accepted although the root above it is listed, because the root carries no check mark.
    Tick(Dir("Pics"), true);
    ASSERT_TRUE(Checked(Dir("Pics")));
    EXPECT_EQ(Stored("CHECKED", "DIR1"), "1");

    // A plain comparison of leading text would take Pics2 for a folder below Pics.
    Add(Dir("Pics2"));  // a sibling whose name merely starts alike
    EXPECT_TRUE(presenter.notices.empty());
    EXPECT_TRUE(Checked(Dir("Pics")));

    // The new entry lies below the checked Pics, so Pics loses its mark on screen and in the file,
    // and the new entry starts without one.
    Add(Dir("Pics/Cats"));
    EXPECT_FALSE(Checked(Dir("Pics")));
    EXPECT_FALSE(Checked(Dir("Pics/Cats")));
    EXPECT_EQ(Stored("CHECKED", "DIR1"), "0");
    EXPECT_EQ(
        presenter.notices,
        std::vector<QString>{"This Directory is a subdirectory of one checked directory in the list, it has "
                             "been unchecked"});
    EXPECT_EQ(presenter.captions.back(), "Drivane");

    Add(Dir("Pics/Cats/Small"));  // below unchecked parents: no message
    // Still the one notice from the step before.
    EXPECT_EQ(presenter.notices.size(), 1u);
}

TEST_F(DirectoriesTest, ACheckMarkIsRefusedWhileSubdirectoriesAreListed) {
    Add(Root());
    Add(Dir("Pics"));
    Add(Dir("Pics/Cats"));
    // The box is set first and the window takes it back, because Pics/Cats is listed below. The
    // stored mark must end as 0.
    Tick(Dir("Pics"), true);
    EXPECT_FALSE(Checked(Dir("Pics")));
    EXPECT_EQ(Stored("CHECKED", "DIR1"), "0");
    EXPECT_EQ(presenter.notices,
              std::vector<QString>{
                  "One or more Subdirectories of this Directory are in the list, remove them first"});

    Tick(Root(), true);  // the root has every other directory below it
    EXPECT_FALSE(Checked(Root()));
    EXPECT_EQ(presenter.notices.size(), 2u);

    Tick(Dir("Pics/Cats"), true);  // its parent carries no check mark: accepted
    EXPECT_TRUE(Checked(Dir("Pics/Cats")));
    EXPECT_EQ(Stored("CHECKED", "DIR2"), "1");
    Tick(Dir("Pics/Cats"), false);
    EXPECT_EQ(Stored("CHECKED", "DIR2"), "0");

    Add(Dir("Music"));
    Tick(Dir("Music"), true);
    // Removing an entry between others must leave their check marks with the right folders, so
    // Music is ticked beforehand and looked at afterwards.
    form->CheckListBox1->SetItemIndex(IndexOf(Dir("Pics/Cats")));
    form->BtnAddDir->click();
    form->BtnDelDir->click();
    EXPECT_TRUE(Checked(Dir("Music")));
    Tick(Dir("Pics"), true);  // nothing below it any more
    EXPECT_TRUE(Checked(Dir("Pics")));
}

TEST_F(DirectoriesTest, AnEntryTheSettingsNoLongerHoldIsDroppedWhenTicked) {
    Add(Dir("Pics"));
    // Removes the key behind the window's back, so the list still shows an entry that the file no
    // longer has.
    IniFile(SettingsPath()).DeleteKey("DIRECTORIES", "DIR0");
    Tick(Dir("Pics"), true);
    EXPECT_EQ(form->CheckListBox1->Count(), 0);
    EXPECT_TRUE(presenter.notices.empty());
    // The tick is not stored: the mark written when the folder was added stays as it was.
    EXPECT_EQ(Stored("CHECKED", "DIR0"), "0");
}

TEST_F(DirectoriesTest, ViewSwitchTogglesControlsAndCaptions) {
    EXPECT_FALSE(form->DirectoryListShown);
    // isVisibleTo() tells whether the control would be seen if the window were shown, so the test
    // need not show it.
    EXPECT_TRUE(form->DirectoryListBox1->isVisibleTo(form.get()) && form->DirectoryListBox1->isEnabled());
    EXPECT_FALSE(form->CheckListBox1->isVisibleTo(form.get()) || form->CheckListBox1->isEnabled());
    form->BtnAddDir->click();
    EXPECT_TRUE(form->DirectoryListShown);
    // The caption names the view that the next click leads to, not the current one.
    EXPECT_EQ(form->BtnAddDir->text(), "Add Directories");
    EXPECT_EQ(form->BtnAddDir->toolTip(), "Add Directories to list");
    EXPECT_TRUE(form->CheckListBox1->isVisibleTo(form.get()) && form->BtnDelDir->isEnabled());
    EXPECT_FALSE(form->AddDir->isVisibleTo(form.get()) || form->AddDir->isEnabled());
}

TEST_F(DirectoriesTest, TheBrowserShowsTheOpenedFolderAtTheTopWithItsSubfolders) {
    // Eight levels deep, so that the parent folders listed above push the opened one far down the
    // list.
    std::string deep = home.file("a/b/c/d/e/f/g/h");
    for (const char* child : {"one", "two", "three"}) {
        WriteBytes(deep + "/" + child + "/.keep", "");
    }
    // Shown before the folder is opened, as the rows have a meaningful place in the viewport only
    // once the window is laid out.
    form->show();
    QTest::qWait(10);
    form->DirectoryListBox1->SetDirectory(QString::fromStdString(deep));
    QTest::qWait(10);
    QListWidgetItem* opened = form->DirectoryListBox1->currentItem();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->text().endsWith("h"));
    // The opened folder and all three subfolders are in view (the list cannot scroll past its end).
    const QRect view = form->DirectoryListBox1->viewport()->rect();
    const int row = form->DirectoryListBox1->row(opened);
    // The subfolders follow the opened folder, so these rows run from h to the last of its three
    // children.
    for (int i = row; i < form->DirectoryListBox1->count(); ++i) {
        EXPECT_TRUE(view.contains(form->DirectoryListBox1->visualItemRect(form->DirectoryListBox1->item(i))))
            << form->DirectoryListBox1->item(i)->text().toStdString();
    }
}

// A removal leaves nothing selected, so a second click (or a double click) removes nothing more.
TEST_F(DirectoriesTest, RemovingLeavesNoEntrySelected) {
    Add(Dir("Music"));
    Add(Dir("Pics"));
    Add(Dir("Pics2"));
    form->BtnAddDir->click();
    form->CheckListBox1->SetItemIndex(IndexOf(Dir("Music")));
    form->BtnDelDir->click();
    EXPECT_EQ(form->CheckListBox1->ItemIndex(), -1);
    // Without a cleared selection this click would remove a second entry and leave one instead of
    // two.
    form->BtnDelDir->click();
    EXPECT_EQ(form->CheckListBox1->Count(), 2);
    EXPECT_EQ(Stored("DIRECTORIES", "DIR1"), Dir("Pics"));

    // The silent drop of an entry the settings file no longer holds leaves no selection either.
    IniFile(SettingsPath()).DeleteKey("DIRECTORIES", "DIR1");
    Tick(Dir("Pics"), true);
    EXPECT_EQ(IndexOf(Dir("Pics")), -1);
    EXPECT_EQ(form->CheckListBox1->ItemIndex(), -1);
    form->BtnDelDir->click();
    // Music was removed and Pics dropped, so Pics2 alone remains, untouched by the last click.
    EXPECT_EQ(form->CheckListBox1->Count(), 1);
}

// A new entry never takes a number the settings file already uses, whatever start-up managed to read.
class DirectoryNumberTest : public FormTest {
protected:
    // Call it after WriteSettings(), because it starts the window itself. Each call replaces the
    // window of the call before, so every case begins with a fresh start-up.
    std::string AddFolder() {
        const std::string folder = home.file("New");
        WriteBytes(folder + "/.keep", "");
        Start();
        if (form->DirectoryListShown) {
            form->BtnAddDir->click();  // to the browser (a start-up that stopped early never left it)
        }
        form->DirectoryListBox1->SetDirectory(QString::fromStdString(folder));
        form->AddDir->click();
        return folder;
    }
};

TEST_F(DirectoryNumberTest, ANewEntryGoesAboveEveryKeyInTheFile) {
    struct Case {
        const char* name;
        std::string directories;  // the DIRECTORIES section as stored
        const char* expectedKey;
        const char* dir0;  // DIR0 as it must stay
    };
    std::string many;
    // The key names alone take 10*4 + 90*5 + 900*6 + 1500*7 = 16390 characters, just above the
    // 16384 of 16 KiB. Fewer entries could fall short of that limit.
    for (int i = 0; i < 2500; ++i) {
        many += "DIR" + std::to_string(i) + "=/gone/" + std::to_string(i) + "\n";
    }
    // The expected number is the highest in the file plus one. With 7 stored before 3 that is 8,
    // not the 4 that follows the last key, and the free DIR0 is not filled either. In the first
    // case DIR0 still counts although it comes after the unreadable name.
    const Case cases[] = {
        {"start-up stopped at an unreadable name", "DIRx=/tmp\nDIR0=/gone\n", "DIR1", "/gone"},
        {"beyond 16 KiB of names", many, "DIR2500", "/gone/0"},
        {"numbers out of order", "DIR7=/gone\nDIR3=/gone\n", "DIR8", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings("[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\n" + c.directories);
        const std::string folder = AddFolder();
        IniFile settings(SettingsPath());
        EXPECT_EQ(settings.ReadString("DIRECTORIES", c.expectedKey, "<none>"), folder);
        // Reusing a number would overwrite the folder stored there; this shows that DIR0 kept its
        // value or stayed absent.
        EXPECT_EQ(settings.ReadString("DIRECTORIES", "DIR0", "<none>"), c.dir0);
    }
}

TEST_F(DirectoryNumberTest, AtTheTopOfTheRangeTheAddIsRefused) {
    // 2147483647 is the largest value of a signed 32-bit integer, so no higher number is left to
    // give out.
    WriteSettings("[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\nDIR2147483647=/gone\n");
    // Taken before the window exists, so neither start-up nor the refused add may alter the file.
    const std::string before = Settings();
    AddFolder();
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(presenter.errors.front().startsWith("No directory can be added"))
        << presenter.errors.front().toStdString();
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(form->CheckListBox1->Count(), 0);
}

}  // namespace
}  // namespace drivane::test
