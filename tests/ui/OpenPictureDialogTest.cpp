#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "library/DirectoryScan.h"
#include "settings/IniFile.h"
#include "support/Pictures.h"
#include "ui/FormFixture.h"
#include "ui/TOpenPictureDialog.h"
#include "ui/controls/TDirectoryListBox.h"
#include "ui/controls/TDriveComboBox.h"

namespace drivane::test {
namespace {

// Answers the next modal file dialog as a person would: picks `file` and confirms.
void AnswerFileDialogWith(const QString& file) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, file] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own is protected
        }
    });
    poll->start(10);
}

struct Candidates final : ScanTarget {
    void AddCandidate(const std::string& path) override { paths.push_back(path); }
    bool IsBmpEnabled() const override { return true; }
    bool IsJpgEnabled() const override { return true; }
    bool IsGifEnabled() const override { return true; }
    std::vector<std::string> paths;
};

class OpenPictureDialogTest : public FormTest {};

// Qt's dialog says "C:/Pics/b.gif" on Windows; Drivane stores and shows the system's "C:\Pics\b.gif", the
// path the scan finds, so the next random change knows the chosen picture as the current one.
TEST_F(OpenPictureDialogTest, TheChosenPictureIsKnownByThePathTheScanFinds) {
    const std::string folder = home.file("pics");
    ASSERT_TRUE(WritePicture(home.file("pics/a.gif"), 8, 8, Qt::red));
    ASSERT_TRUE(WritePicture(home.file("pics/b.gif"), 8, 8, Qt::blue));
    WriteSettings("[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\nDIR0=" + folder + "\n[CHECKED]\nDIR0=0\n");
    TestForm& f = Start();
    f.realChange = true;
    Candidates scanned;
    ScanDirectory(folder, false, scanned);
    ASSERT_EQ(scanned.paths.size(), 2u);
    const std::string b = scanned.paths[0].ends_with("b.gif") ? scanned.paths[0] : scanned.paths[1];
    const std::string a = scanned.paths[0].ends_with("b.gif") ? scanned.paths[1] : scanned.paths[0];

    for (int round = 0; round < 3; ++round) {
        AnswerFileDialogWith(QDir::fromNativeSeparators(QString::fromStdString(b)));
        f.Button3Click();
        ASSERT_EQ(IniFile(SettingsPath()).ReadString("DRIVANE", "ACTUALFILE", ""), b);
        EXPECT_EQ(f.imglabel->text(), QString::fromStdString(b));
        f.ChangeWallpaperRandomly();
        EXPECT_EQ(IniFile(SettingsPath()).ReadString("DRIVANE", "ACTUALFILE", ""), a);
    }
    EXPECT_TRUE(presenter.errors.empty());
}

// QStorageInfo gives "C:/" on Windows; the drive list shows the system's "C:\", as the browser does.
TEST_F(OpenPictureDialogTest, TheDriveListShowsRootsInTheSystemsForm) {
    TDirectoryListBox browser(nullptr);
    browser.SetDirectory(home.path());
    TDriveComboBox drives(&browser, nullptr);
    ASSERT_GT(drives.count(), 0);
    for (int i = 0; i < drives.count(); ++i) {
        EXPECT_EQ(drives.itemText(i), QDir::toNativeSeparators(drives.itemText(i)));
    }
    EXPECT_TRUE(browser.Directory().startsWith(drives.currentText())) << browser.Directory().toStdString();
}

}  // namespace
}  // namespace drivane::test
