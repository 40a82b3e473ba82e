// Long paths on the window: the picture labels and the directory list lose the middle of a path too
// long for them, keep the file name in sight, and show the whole path as the tip; code still reads it whole.
#include <QLabel>
#include <QListWidgetItem>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "ui/FormFixture.h"
#include "ui/controls/TCheckListBox.h"
#include "ui/controls/TPathLabel.h"

namespace drivane::test {
namespace {

using PathDisplayTest = FormTest;

std::string LongFolders() {
    std::string folders;
    for (int level = 0; level < 12; ++level) {
        folders += "a-rather-long-folder-name-" + std::to_string(level) + "/";
    }
    return folders;
}

TEST_F(PathDisplayTest, PictureLabelsKeepTheFileNameAndTipTheWholePath) {
    const QString longPath = QString::fromStdString("/" + LongFolders() + "the-picture-name.jpg");
    const QString shortPath = QStringLiteral("/p/a.jpg");
    WriteSettings("[DRIVANE]\nSTRETCH=1\nACTUALFILE=" + longPath.toStdString() +
                  "\nLASTFILE=" + shortPath.toStdString() + "\n");
    TestForm& f = Start();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    EXPECT_EQ(f.imglabel->text(), longPath);
    EXPECT_EQ(f.imglabel->toolTip(), longPath);
    EXPECT_LE(f.imglabel->geometry().right(), f.width()) << "the label runs past the window's edge";
    const QString shown = f.imglabel->ShownText();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/the-picture-name.jpg"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/a-rather-long"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(f.LastImgLabel->ShownText(), shortPath);
    EXPECT_EQ(f.LastImgLabel->toolTip(), shortPath);

    // A change writes both labels, and their tips with them.
    f.SetImageLabels(shortPath, longPath);
    EXPECT_EQ(f.imglabel->toolTip(), shortPath);
    EXPECT_EQ(f.LastImgLabel->text(), longPath);
    EXPECT_EQ(f.LastImgLabel->toolTip(), longPath);
    EXPECT_TRUE(f.LastImgLabel->ShownText().endsWith(QStringLiteral("/the-picture-name.jpg")));
}

TEST_F(PathDisplayTest, DirectoryEntriesFitTheListAndTipTheWholePath) {
    const std::string folder = home.file("pics/" + LongFolders() + "holidays");
    std::filesystem::create_directories(folder);
    WriteSettings("[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\nDIR0=" + folder + "\n");
    TestForm& f = Start();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_EQ(f.CheckListBox1->Count(), 1);

    const QListWidgetItem* entry = f.CheckListBox1->item(0);
    EXPECT_EQ(entry->text(), QString::fromStdString(folder));
    EXPECT_EQ(entry->toolTip(), QString::fromStdString(folder));
    EXPECT_LE(f.CheckListBox1->visualItemRect(entry).right(), f.CheckListBox1->viewport()->width());
    EXPECT_EQ(f.CheckListBox1->horizontalScrollBar()->maximum(), 0) << "the entry scrolls sideways";
    EXPECT_EQ(f.CheckListBox1->textElideMode(), Qt::ElideMiddle);
}

}  // namespace
}  // namespace drivane::test
