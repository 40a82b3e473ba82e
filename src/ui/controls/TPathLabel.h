#pragma once

#include <QLabel>

namespace drivane {

// A label that shows a file's path in the room it has: a path too long for it loses characters in the
// middle, so that the file name, the part the user looks for, stays whole; the whole path is the tip.
// text() stays the whole path, as set. The label asks for no width of its own: the window's layout gives
// it the room up to the window's edge.
class TPathLabel : public QLabel {
    Q_OBJECT
public:
    TPathLabel(const QString& text, QWidget* parent);

    // Shows `path` and makes it the tip.
    void SetPath(const QString& path);
    // The text as drawn in the label's present width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace drivane
