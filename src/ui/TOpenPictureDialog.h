#pragma once

#include <QObject>
#include <QString>

namespace drivane {

// The picture open dialog's settings, as the window holds them between uses. The choose-image command
// sets the filter and the first entry before every use.
class TOpenPictureDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QObject* owner) : QObject(owner) {}

    QString Title;
    // Pairs of description and patterns, separated by "|".
    QString Filter;
    // The first entry shown, counted from 1.
    int FilterIndex = 1;
    QString FileName;
    QString InitialDir;
};

}  // namespace drivane
