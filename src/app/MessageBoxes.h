#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

class QWidget;

namespace drivane {

// A message box as Drivane shows it: over `owner` when that window is on the screen (centred on the
// screen otherwise), one OK button, and a text that always fits the screen: a word wider than the box may
// be (a long path) is shortened in its middle, and a text too long for the screen's height is shortened
// in its middle as a whole.
std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& caption,
                                            const QString& text, QWidget* owner);

// The text as the box shows it, for a box at most `maxWidth` pixels wide with room for `maxLines` lines in
// the font measured by `metrics`.
QString FitMessageText(const QString& text, const QFontMetrics& metrics, int maxWidth, int maxLines);

}  // namespace drivane
