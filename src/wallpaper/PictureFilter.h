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

PictureFilter ChoosePictureFilter(bool bmp, bool gif, bool jpg);

// The filter text in Qt's file dialog syntax ("All (*.gif *.jpg *.bmp)"), one string per entry.
QStringList QtNameFilters(const QString& filter);

}  // namespace drivane
