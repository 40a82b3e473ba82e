#include <QApplication>
#include <QFile>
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
#include "ui/controls/TPathLabel.h"

namespace drivane::test {
namespace {

// Answers the next modal file dialog as a person would: picks `file` and confirms.
void AnswerFileDialogWith(const QString& file) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, file] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            // selectFile leaves the name field alone while it has the focus, as it has once the dialog
            // is the active window.
            if (QWidget* focused = dialog->focusWidget()) {
                focused->clearFocus();
            }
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
    bool IsPngEnabled() const override { return true; }
    bool IsWebpEnabled() const override { return true; }
    bool IsHeicEnabled() const override { return true; }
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
    QStringList listed;
    for (int i = 0; i < drives.count(); ++i) {
        EXPECT_EQ(drives.itemText(i), QDir::toNativeSeparators(drives.itemText(i)));
        listed << drives.itemText(i);
    }
    EXPECT_TRUE(browser.Directory().startsWith(drives.currentText()))
        << browser.Directory().toStdString() << " on " << drives.currentText().toStdString() << " of "
        << listed.join(' ').toStdString();
}

// The preview is made by Drivane's own decoders, as the wallpaper would be: shrunk to the box (a small
// picture enlarged), in the picture's own places and colours, and nothing where no wallpaper could be made.
TEST_F(OpenPictureDialogTest, ThePreviewShowsWhatTheWallpaperWillBe) {
    const QSize box(172, 172);
    // Four quarters: a picture read upside down or mirrored shows them elsewhere.
    QImage quarters(200, 100, QImage::Format_RGB32);
    quarters.fill(Qt::white);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 200; ++x) {
            quarters.setPixel(x, y, x < 100 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
        }
        for (int x = 0; x < 100; ++x) {
            quarters.setPixel(x, y + 50, qRgb(0, 0, 255));
        }
    }
    const QString bmp = home.path() + QDir::separator() + "quarters.bmp";
    ASSERT_TRUE(quarters.save(bmp, "BMP"));
    const QImage shown = PreviewOfPicture(bmp, box);
    ASSERT_EQ(shown.size(), QSize(172, 86));
    EXPECT_EQ(shown.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(169, 2), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(2, 83), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(169, 83), qRgb(255, 255, 255));
    // A PNG goes through Drivane's own converter like the rest.
    const QString png = QString::fromStdString(home.file("quarters.png"));
    ASSERT_TRUE(quarters.save(png, "PNG"));
    const QImage shownPng = PreviewOfPicture(png, box);
    ASSERT_EQ(shownPng.size(), QSize(172, 86));
    EXPECT_EQ(shownPng.pixel(169, 2), qRgb(0, 255, 0));

    struct Case {
        const char* name;
        QSize picture;   // written as the file's extension says
        QSize expected;  // empty: no preview
    };
    const Case cases[] = {
        {"small.jpg", {64, 32}, {172, 86}},
        {"wide.GIF", {400, 100}, {172, 43}},
        {"tall.bmp", {10, 1000}, {1, 172}},
        {"fits.jpg", {172, 100}, {172, 100}},
    };
    for (const Case& c : cases) {
        const std::string path = home.file(c.name);
        ASSERT_TRUE(WritePicture(path, c.picture.width(), c.picture.height(), Qt::blue)) << c.name;
        const QImage image = PreviewOfPicture(QString::fromStdString(path), box);
        EXPECT_EQ(image.size(), c.expected) << c.name;
        if (!image.isNull()) {
            const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
            EXPECT_LT(qRed(centre), 40) << c.name;
            EXPECT_GT(qBlue(centre), 215) << c.name;
        }
    }

    // Nothing where no wallpaper can be made: a GIF named .jpg (Qt's readers would show it by its
    // contents), a type Drivane does not take, a missing file.
    ASSERT_TRUE(WritePicture(home.file("gif.gif"), 8, 8, Qt::red));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(home.file("gif.gif")),
                            QString::fromStdString(home.file("gif.jpg"))));
    ASSERT_TRUE(quarters.save(QString::fromStdString(home.file("quarters.ppm")), "PPM"));
    for (const char* name : {"gif.jpg", "quarters.ppm", "missing.jpg"}) {
        EXPECT_TRUE(PreviewOfPicture(QString::fromStdString(home.file(name)), box).isNull()) << name;
    }
}

// Highlighting a JPEG in the dialog shows it (Qt's own JPEG reader is not in the Windows build).
TEST_F(OpenPictureDialogTest, TheDialogPreviewsAHighlightedJpeg) {
    const std::string picture = home.file("pics/shown.jpg");
    ASSERT_TRUE(WritePicture(picture, 40, 30, Qt::red));
    TOpenPictureDialog settings(nullptr);
    settings.InitialDir = QString::fromStdString(home.file("pics"));
    settings.Filter = QStringLiteral("JPEG Image (*.jpg)|*.jpg");
    QImage previewed;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        poll->deleteLater();
        // What the dialog says when the user highlights the file (in Qt's form of the path).
        Q_EMIT dialog->currentChanged(QDir::fromNativeSeparators(QString::fromStdString(picture)));
        if (auto* preview = dialog->findChild<QLabel*>(QStringLiteral("preview"))) {
            previewed = preview->pixmap().toImage();
        }
        dialog->reject();
    });
    poll->start(10);
    EXPECT_FALSE(RunPictureFileDialog(settings, nullptr));
    ASSERT_FALSE(previewed.isNull()) << "no preview";
    const QRgb centre = previewed.pixel(previewed.width() / 2, previewed.height() / 2);
    EXPECT_GT(qRed(centre), 215);
    EXPECT_LT(qBlue(centre), 40);
}

}  // namespace
}  // namespace drivane::test
