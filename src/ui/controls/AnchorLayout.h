#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>
#include <initializer_list>
#include <vector>

namespace drivane {

// Which edges of its parent a control keeps its distance to when the parent is resized.
enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// Places controls at fixed design bounds and moves them by their anchors when the parent is resized:
// anchored to both opposite edges a control stretches, to one it keeps that distance, to neither it keeps
// its centre at the same proportional position. Design bounds are multiplied by one scale factor, so that
// the arrangement survives a platform font larger than the one the layout was drawn for.
class AnchorLayout : public QLayout {
public:
    AnchorLayout(QWidget* parent, QSize designSize);
    ~AnchorLayout() override;

    // An auto-size control (a label) takes the width its content asks for instead of the design width.
    void Place(QWidget* widget, QRect designBounds, unsigned anchors, bool autoSize = false);
    void SetScale(double scale);
    double Scale() const { return scale_; }
    // The smallest scale at which every placed caption (labels, buttons, check boxes, combo boxes) fits
    // its design width.
    double ScaleToFitCaptions() const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // The rectangle a control with these design bounds and anchors takes in a parent of `parentSize`.
    static QRect Arrange(QRect bounds, unsigned anchors, QSize designParent, QSize parentSize);

private:
    struct Entry {
        QLayoutItem* item;
        QRect bounds;
        unsigned anchors;
        bool autoSize;
    };
    QRect Scaled(QRect bounds) const;

    QSize designSize_;
    double scale_ = 1.0;
    std::vector<Entry> items_;
};

// Windows are drawn for a 13-pixel-high 8-point font. One factor for a whole window keeps its arrangement:
// the larger of the platform font's height ratio and what the widest caption of any of its layouts needs.
// Sets it on every layout and returns it.
double ScaleWindow(const QFont& font, std::initializer_list<AnchorLayout*> layouts);

}  // namespace drivane
