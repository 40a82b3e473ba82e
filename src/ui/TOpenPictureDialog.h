#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace drivane {

// The picture open dialog: Qt's own file dialog with a preview of the highlighted picture. Its settings stay
// on the object between uses; the choose-image command sets the filter and the first entry before each.
class TOpenPictureDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QObject* owner);

    // Shows the dialog modally; true when the user confirmed a file, which is then in FileName.
    bool Execute(QWidget* parent);

    QString Title;
    // Pairs of description and patterns, separated by "|".
    QString Filter;
    // The first entry shown, counted from 1.
    int FilterIndex = 1;
    QString FileName;
    QString InitialDir;

    // Runs the dialog; tests answer it in place of a person.
    std::function<bool(TOpenPictureDialog&, QWidget* parent)> Runner;
};

// The picture at `path` as the preview shows it: decoded by Drivane's own decoders, through the same limits
// as a change (what cannot become the wallpaper shows nothing), shrunk to fit `box`, a small one enlarged.
// A null image for a file that is not a picture Drivane takes.
QImage PreviewOfPicture(const QString& path, QSize box);

// The desktop runner: QFileDialog (never the platform's native one, so it behaves the same everywhere), with
// a preview of the highlighted picture.
bool RunPictureFileDialog(TOpenPictureDialog& settings, QWidget* parent);

}  // namespace drivane
