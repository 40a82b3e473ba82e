#include <gtest/gtest.h>

#include "wallpaper/PictureFilter.h"

namespace drivane {
namespace {

TEST(PictureFilterTest, EnabledTypesChooseTheFilterAndFirstEntry) {
    const QString f0 =
        "All (*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp|GIF Image (*.gif)|*.gif|JPEG Image (*.jpg)|*.jpg|"
        "Bitmaps (*.bmp)|*.bmp";
    const auto withSelected = [](const char* patterns) {
        return QStringLiteral(
                   "All (*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp|Selected (%1)|%1|GIF Image (*.gif)|*.gif|"
                   "JPEG Image (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp")
            .arg(QString::fromLatin1(patterns));
    };
    struct Case {
        bool bmp, gif, jpg;
        QString filter;
        int first;
    };
    const Case cases[] = {
        {true, true, true, f0, 1},
        {false, false, false, f0, 1},
        {true, false, false, f0, 4},
        {false, true, false, f0, 2},
        {false, false, true, f0, 3},
        {true, true, false, withSelected("*.gif;*.bmp"), 2},
        {true, false, true, withSelected("*.jpg;*.bmp"), 2},
        {false, true, true, withSelected("*.gif;*.jpg"), 2},
    };
    for (const Case& c : cases) {
        const PictureFilter chosen = ChoosePictureFilter(c.bmp, c.gif, c.jpg);
        EXPECT_EQ(chosen.filter, c.filter) << c.bmp << c.gif << c.jpg;
        EXPECT_EQ(chosen.firstEntry, c.first) << c.bmp << c.gif << c.jpg;
    }
}

TEST(PictureFilterTest, TranslatesToQtFilterSyntax) {
    EXPECT_EQ(QtNameFilters(ChoosePictureFilter(true, true, false).filter),
              (QStringList{"All (*.gif *.jpg *.bmp)", "Selected (*.gif *.bmp)", "GIF Image (*.gif)",
                           "JPEG Image (*.jpg)", "Bitmaps (*.bmp)"}));
}

}  // namespace
}  // namespace drivane
