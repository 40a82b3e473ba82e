#pragma once

#include <QString>
#include <QStringList>

namespace drivane {

// The picture dialog's filter, chosen from the enabled types: the "|"-separated text of description and
// pattern pairs, and the entry shown first (counted from 1).
struct PictureFilter {
    QString filter;
    int firstEntry;
    bool operator==(const PictureFilter&) const = default;
};

// Which of the window's type check boxes are ticked.
struct EnabledPictureTypes {
    bool bmp = false;
    bool gif = false;
    bool jpg = false;
    bool png = false;
    bool webp = false;
    bool heic = false;
};

// Every type has an entry of its own after "All"; with all or none of the types enabled "All" comes first,
// with one its own entry, with some a "Selected" entry of theirs in second place.
PictureFilter ChoosePictureFilter(const EnabledPictureTypes& enabled);

// The filter text in Qt's file dialog syntax ("All (*.gif *.jpg *.bmp)"), one string per entry.
QStringList QtNameFilters(const QString& filter);

}  // namespace drivane
