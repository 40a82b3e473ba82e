// Editing the directory list: the view switch, adding, removing, and the nesting rules of check marks.
#include <QPushButton>

#include "app/Application.h"
#include "library/DirectoryNumbers.h"
#include "library/Subdirectory.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"
#include "ui/TForm1.h"
#include "ui/controls/TCheckListBox.h"
#include "ui/controls/TDirectoryListBox.h"
#include "ui/controls/TDriveComboBox.h"

namespace drivane {

void TForm1::BtnAddDirClick() {
    ShowDirectoryList(!DirectoryListShown);
}

// Exactly one of the two views shows at a time, because they share the same area of the window and
// BtnDelDir and AddDir share one rectangle. The hidden controls are disabled as well. The button's
// caption names the view a click leads to, so it reads "Add Directories" while the list is shown.
void TForm1::ShowDirectoryList(bool value) {
    DirectoryListShown = value;
    for (QWidget* listView : {static_cast<QWidget*>(CheckListBox1), static_cast<QWidget*>(BtnDelDir)}) {
        listView->setVisible(value);
        listView->setEnabled(value);
    }
    for (QWidget* browseView : {static_cast<QWidget*>(DirectoryListBox1),
                                static_cast<QWidget*>(DriveComboBox1), static_cast<QWidget*>(AddDir)}) {
        browseView->setVisible(!value);
        browseView->setEnabled(!value);
    }
    BtnAddDir->setText(value ? QStringLiteral("Add Directories") : QStringLiteral("View Directories"));
    BtnAddDir->setToolTip(value ? QStringLiteral("Add Directories to list")
                                : QStringLiteral("View Directories List"));
}

// Walks the whole list without stopping, so with matches at positions 1 and 4 the answer is 4. An
// empty list or no match gives -1, which the callers test for.
int TForm1::LastEntryWhere(const std::function<bool(const std::string& entry)>& matches) const {
    int found = -1;
    for (int j = 0; j < CheckListBox1->Count(); ++j) {
        if (matches(CheckListBox1->Path(j))) {
            found = j;
        }
    }
    return found;
}

int TForm1::FindSubdirectoryEntry(int index) const {
    if (index < 0) {
        return -1;
    }
    const std::string parent = CheckListBox1->Path(index);
    return LastEntryWhere([&](const std::string& entry) { return IsSubdirectoryOf(entry, parent); });
}

// The mirror of FindSubdirectoryEntry: here the entry at index is the first argument of
// IsSubdirectoryOf, there it is the second.
int TForm1::FindParentEntry(int index) const {
    if (index < 0) {
        return -1;
    }
    const std::string path = CheckListBox1->Path(index);
    return LastEntryWhere([&](const std::string& entry) { return IsSubdirectoryOf(path, entry); });
}

// Adds the directory opened in the browser. A checked parent loses its check mark, so that no directory's
// pictures reach a change twice.
void TForm1::DirectoryListBox1DblClick() {
    IniFile settings = Settings();
    const std::string directory = DirectoryListBox1->Directory().toUtf8().toStdString();
    // The comparison is exact, character by character. A duplicate leaves before a number is taken
    // or a key written.
    for (int i = 0; i < CheckListBox1->Count(); ++i) {
        if (CheckListBox1->Path(i) == directory) {
            return;
        }
    }
    // HighestDirNumber moves on with each directory added, so the next search for a number starts
    // from this one.
    const int number = NextDirectoryNumber(settings, HighestDirNumber);
    HighestDirNumber = number;
    const std::string key = DirectoryKeyName(number);
    // A directory and its check mark sit in two sections under the same key name. Write or delete
    // both together, or the pair comes apart.
    settings.WriteString(keys::kDirectories, key, directory);
    settings.WriteBool(keys::kChecked, key, false);
    const int index = CheckListBox1->Add(directory);
    const int parent = FindParentEntry(index);
    if (parent != -1 && CheckListBox1->Checked(parent)) {
        CheckListBox1->SetChecked(parent, false);
        // A row's position says nothing about its number in the file, so the number is looked up
        // by path.
        const int parentNumber = FindDirectoryNumber(paths::SettingsFilePath(), CheckListBox1->Path(parent));
        if (parentNumber != -1) {
            settings.WriteBool(keys::kChecked, DirectoryKeyName(parentNumber), false);
        }
        Application().ShowMessage(QStringLiteral(
            "This Directory is a subdirectory of one checked directory in the list, it has been unchecked"));
    }
}

void TForm1::BtnDelDirClick() {
    const int selected = CheckListBox1->ItemIndex();
    if (selected < 0) {
        return;
    }
    // The path has to be read before Delete takes the row away. The other directories keep their
    // numbers.
    const int number = FindDirectoryNumber(paths::SettingsFilePath(), CheckListBox1->Path(selected));
    CheckListBox1->Delete(selected);
    IniFile settings = Settings();
    if (number != -1) {
        settings.DeleteKey(keys::kDirectories, DirectoryKeyName(number));
        settings.DeleteKey(keys::kChecked, DirectoryKeyName(number));
    }
}

// A check mark is refused for an entry with other entries below it.
void TForm1::CheckListBox1ClickCheck() {
    IniFile settings = Settings();
    const int index = CheckListBox1->ItemIndex();
    if (index < 0) {
        return;
    }
    const int number = FindDirectoryNumber(paths::SettingsFilePath(), CheckListBox1->Path(index));
    // Without a number there is no key to keep the check mark under, so the row is dropped from
    // the list.
    if (number == -1) {
        CheckListBox1->Delete(index);
        return;
    }
    // Only setting a mark is tested; clearing one passes. With /pics and /pics/2023 listed,
    // checking /pics is undone here, and the write below then stores false for it.
    if (CheckListBox1->Checked(index) && FindSubdirectoryEntry(index) != -1) {
        CheckListBox1->SetChecked(index, false);
        Application().ShowMessage(QStringLiteral(
            "One or more Subdirectories of this Directory are in the list, remove them first"));
    }
    settings.WriteBool(keys::kChecked, DirectoryKeyName(number), CheckListBox1->Checked(index));
}

}  // namespace drivane
