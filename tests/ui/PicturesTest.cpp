// The program's icon, drawn at the size asked for, and the style icons that are looked up only when
// painted.
#include <gtest/gtest.h>

#include <QImage>
#include <QProxyStyle>
#include <QWidget>
#include <memory>

#include "ui/Pictures.h"
#include "ui/controls/DeferredStyleIcon.h"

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

TEST(DeferredStyleIcon, LooksTheStyleIconUpOnceWhenFirstDrawnAndDrawsIt) {
    const auto style = std::make_unique<CountingStyle>();  // a widget does not own the style it is given
    QWidget widget;
    widget.setStyle(style.get());
    const QIcon icon = DeferredStyleIcon(&widget, QStyle::SP_DirOpenIcon);

    // What an item view asks while it lays out, hidden or not.
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(QSize(16, 16)), QSize(16, 16));
    EXPECT_EQ(style->lookups, 0);

    const QImage drawn = icon.pixmap(16).toImage();
    EXPECT_EQ(style->lookups, 1);
    const QImage expected =
        style->QProxyStyle::standardIcon(QStyle::SP_DirOpenIcon, nullptr, &widget).pixmap(16).toImage();
    EXPECT_FALSE(expected.isNull());
    EXPECT_EQ(drawn, expected);
    icon.pixmap(32);
    EXPECT_EQ(style->lookups, 1);
}

}  // namespace
}  // namespace drivane
