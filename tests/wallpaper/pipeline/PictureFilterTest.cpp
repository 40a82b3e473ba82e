/*
 * Checks which filter text and first entry follow from the enabled picture types, and how that
 * text becomes Qt name filters. The expected text is joined from an entry for all types, sometimes
 * a selection, and the single types. Entries are label and pattern pairs divided by bars, and are
 * numbered from 1.
 */
#include <gtest/gtest.h>

#include "wallpaper/PictureFilter.h"

namespace drivane {
namespace {

const QString kAll =
    "All (*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.png;*.webp;*.heic;*.heif;*.avif)|"
    "*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.png;*.webp;*.heic;*.heif;*.avif|";
// No bar at the end, as these entries close the text. Directly after kAll they are numbers 2 to 7,
// so Bitmaps is 4.
const QString kSingles =
    "GIF Image (*.gif)|*.gif|JPEG Image (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|"
    "Bitmaps (*.bmp)|*.bmp|PNG Image (*.png)|*.png|WebP Image (*.webp)|*.webp|"
    "HEIC and AVIF Image (*.heic;*.heif;*.avif)|*.heic;*.heif;*.avif";

QString WithSelected(const char* patterns) {
    // arg() fills both %1 places, the label and the pattern. The entry becomes number 2 and moves
    // the single types down by one.
    return kAll + QStringLiteral("Selected (%1)|%1|").arg(QString::fromLatin1(patterns)) + kSingles;
}

TEST(PictureFilterTest, EnabledTypesChooseTheFilterAndFirstEntry) {
    struct Case {
        EnabledPictureTypes enabled;  // bmp, gif, jpg, png, webp, heic
        QString filter;
        int first;
    };
    const QString plain = kAll + kSingles;
    // All types or none start at entry 1, exactly one type starts at its own entry, and a mixture
    // adds the selection. Types left out of the braces count as off: {true, false, false} is
    // bitmaps alone.
    const Case cases[] = {
        {{true, true, true, true, true, true}, plain, 1},
        {{}, plain, 1},
        {{true, false, false}, plain, 4},
        {{false, true, false}, plain, 2},
        {{false, false, true}, plain, 3},
        {{false, false, false, true}, plain, 5},
        {{false, false, false, false, false, true}, plain, 7},
        {{true, true, false}, WithSelected("*.gif;*.bmp"), 2},
        {{false, true, true}, WithSelected("*.gif;*.jpg;*.jpeg;*.jpe;*.jfif"), 2},
        // An older settings file with the three first types ticked gains the new ones; untick them and the
        // first three are the selection.
        {{true, true, true}, WithSelected("*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp"), 2},
        {{false, false, false, true, true, true}, WithSelected("*.png;*.webp;*.heic;*.heif;*.avif"), 2},
    };
    for (const Case& c : cases) {
        const PictureFilter chosen = ChoosePictureFilter(c.enabled);
        EXPECT_EQ(chosen.filter, c.filter) << c.first;
        EXPECT_EQ(chosen.firstEntry, c.first) << c.filter.toStdString();
    }
}

TEST(PictureFilterTest, TranslatesToQtFilterSyntax) {
    // Each pair becomes one string: the label, with spaces for semicolons.
    EXPECT_EQ(QtNameFilters(ChoosePictureFilter({true, true, false}).filter),
              (QStringList{"All (*.gif *.jpg *.jpeg *.jpe *.jfif *.bmp *.png *.webp *.heic *.heif *.avif)",
                           "Selected (*.gif *.bmp)", "GIF Image (*.gif)",
                           "JPEG Image (*.jpg *.jpeg *.jpe *.jfif)", "Bitmaps (*.bmp)", "PNG Image (*.png)",
                           "WebP Image (*.webp)", "HEIC and AVIF Image (*.heic *.heif *.avif)"}));
}

}  // namespace
}  // namespace drivane
