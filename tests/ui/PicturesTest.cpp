// The program's icon, drawn at the size asked for, and the style icons that are looked up only when used.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QProxyStyle>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "support/TempHome.h"
#include "ui/Pictures.h"
#include "ui/controls/DeferredStyleIcon.h"
#include "ui/controls/TDirectoryListBox.h"

namespace drivane {
namespace {

TEST(ProgramIcon, OffersEverySizeAWindowManagerMayTakeAndDrawsThePictureAtIt) {
    const QIcon icon = pictures::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_EQ(sizes,
              (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    for (const int size : {16, 48, 256}) {
        EXPECT_EQ(icon.pixmap(size).toImage(), pictures::ProgramPicture(size).toImage()) << size;
    }
}

// Counts the style's icon lookups (each searches the icon theme).
class CountingStyle : public QProxyStyle {
public:
    mutable int lookups = 0;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        ++lookups;
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

TEST(DeferredStyleIcon, LooksTheStyleIconUpOnceAtItsFirstUseAndDrawsIt) {
    const auto style = std::make_unique<CountingStyle>();  // a widget does not own the style it is given
    QWidget widget;
    widget.setStyle(style.get());
    const QIcon icon = DeferredStyleIcon(&widget, QStyle::SP_DirOpenIcon);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(style->lookups, 0);

    const QImage drawn = icon.pixmap(16).toImage();
    EXPECT_EQ(style->lookups, 1);
    const QIcon looked = style->QProxyStyle::standardIcon(QStyle::SP_DirOpenIcon, nullptr, &widget);
    EXPECT_FALSE(looked.isNull());
    EXPECT_EQ(drawn, looked.pixmap(16).toImage());
    EXPECT_EQ(icon.actualSize(QSize(24, 24)), looked.actualSize(QSize(24, 24)));
    EXPECT_EQ(style->lookups, 1);
}

// Start-up fills the directory browser while it is hidden: its icons are looked up when it shows, and it
// shows the opened folder at the top then.
TEST(DirectoryListBox, FilledWhileHiddenLooksNoIconUpUntilShown) {
    test::TempHome home;
    const std::string deep = home.file("a/b/c/d/e/f/g/h");
    for (const char* child : {"one", "two", "three"}) {
        test::WriteBytes(deep + "/" + child + "/.keep", "");
    }
    const auto style = std::make_unique<CountingStyle>();
    QWidget window;
    window.resize(300, 140);
    auto* list = new TDirectoryListBox(&window);
    list->setGeometry(8, 8, 281, 120);  // room for the opened folder and its three subfolders
    list->clear();  // the current folder's lines, which a change of style would lay out again
    list->setStyle(style.get());
    list->SetDirectory(QString::fromStdString(deep));
    EXPECT_EQ(style->lookups, 0);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_GT(style->lookups, 0);
    QListWidgetItem* opened = list->currentItem();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->text().endsWith("h"));
    // The opened folder and its subfolders are in view, not the ancestors at the top of the list.
    for (int row = list->row(opened); row < list->count(); ++row) {
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row))))
            << list->item(row)->text().toStdString();
    }
}

}  // namespace
}  // namespace drivane
