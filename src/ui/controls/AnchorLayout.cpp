/*
 * Turns fixed design rectangles into widget geometry in two stages: Scaled multiplies a rectangle
 * by the layout's factor, then Arrange applies the anchors to each axis separately, comparing the
 * scaled design size with the room given. The recorded design bounds are not rewritten, so each
 * setGeometry starts from them again and rounding does not build up over resizes. ScaleWindow
 * measures its layouts first and only then sets the common factor.
 */
#include "ui/controls/AnchorLayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <cmath>

namespace drivane {

namespace {

int ScaledValue(int value, double scale) {
    return static_cast<int>(std::lround(value * scale));
}

// One axis of the anchoring rule: start and length of the control along it.
std::pair<int, int> ArrangeAxis(int start, int length, bool nearEdge, bool farEdge, int designParent,
                                int parent) {
    // The far gap stays as drawn and the length absorbs the change: start 10, length 80 in a
    // design of 100 leaves a gap of 10, so a parent of 150 gives length 130. The length stops at 0
    // when the parent cannot hold both gaps.
    if (nearEdge && farEdge) {
        const int farDistance = designParent - (start + length);
        return {start, std::max(0, parent - farDistance - start)};
    }
    if (farEdge) {
        return {parent - (designParent - start), length};
    }
    // Without a positive design length there is no proportion to keep, and the division below
    // would fail, so the control stays where it was drawn.
    if (nearEdge || designParent <= 0) {
        return {start, length};
    }
    // Start 40 and length 20 put the centre at 50; growing from 100 to 150 moves it to 75, so the
    // start becomes 65.
    const double centre = (start + length / 2.0) * parent / designParent;
    return {static_cast<int>(std::lround(centre - length / 2.0)), length};
}

bool HasCaption(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return !label->text().isEmpty();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return !button->text().isEmpty();
    }
    return qobject_cast<const QComboBox*>(widget) != nullptr;
}

}  // namespace

AnchorLayout::AnchorLayout(QWidget* parent, QSize designSize) : QLayout(parent), designSize_(designSize) {
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetNoConstraint);
}

AnchorLayout::~AnchorLayout() {
    // Qt leaves deleting the items to the layout subclass. Deleting a QWidgetItem does not delete
    // its widget, which belongs to its parent widget.
    for (const Entry& entry : items_) {
        delete entry.item;
    }
}

void AnchorLayout::Place(QWidget* widget, QRect designBounds, unsigned anchors, bool autoSize) {
    addChildWidget(widget);
    items_.push_back({new QWidgetItem(widget), designBounds, anchors, autoSize});
    widget->setGeometry(Scaled(designBounds));
    invalidate();
}

void AnchorLayout::SetScale(double scale) {
    scale_ = scale;
    invalidate();
}

double AnchorLayout::ScaleToFitCaptions() const {
    double needed = 1.0;
    for (const Entry& entry : items_) {
        const QWidget* widget = entry.item->widget();
        // Auto-size controls get their own width anyway, and a zero design width would divide by
        // zero. The unscaled bounds are used, so an earlier SetScale does not affect the result.
        if (widget != nullptr && !entry.autoSize && entry.bounds.width() > 0 && HasCaption(widget)) {
            needed = std::max(needed, widget->sizeHint().width() / double(entry.bounds.width()));
        }
    }
    return needed;
}

QSize AnchorLayout::minimumSize() const {
    return {ScaledValue(designSize_.width(), scale_), ScaledValue(designSize_.height(), scale_)};
}

QRect AnchorLayout::Scaled(QRect bounds) const {
    return {ScaledValue(bounds.x(), scale_), ScaledValue(bounds.y(), scale_),
            ScaledValue(bounds.width(), scale_), ScaledValue(bounds.height(), scale_)};
}

void AnchorLayout::addItem(QLayoutItem* item) {
    items_.push_back({item, item->geometry(), akLeft | akTop, false});
}

QLayoutItem* AnchorLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)].item : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    // Ownership passes to the caller: once erased from the list, the item is out of the
    // destructor's reach.
    QLayoutItem* item = items_[static_cast<std::size_t>(index)].item;
    items_.erase(items_.begin() + index);
    return item;
}

QRect AnchorLayout::Arrange(QRect bounds, unsigned anchors, QSize designParent, QSize parentSize) {
    const auto [x, width] = ArrangeAxis(bounds.x(), bounds.width(), anchors & akLeft, anchors & akRight,
                                        designParent.width(), parentSize.width());
    const auto [y, height] = ArrangeAxis(bounds.y(), bounds.height(), anchors & akTop, anchors & akBottom,
                                         designParent.height(), parentSize.height());
    return {x, y, width, height};
}

void AnchorLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    for (const Entry& entry : items_) {
        // Hidden controls are placed too: the two views of the directory area swap in the same spot.
        if (QWidget* widget = entry.item->widget()) {
            QRect bounds = Scaled(entry.bounds);
            if (entry.autoSize) {
                bounds.setWidth(widget->sizeHint().width());
            }
            // Arrange works from a parent origin of (0, 0), so the result is shifted to where the
            // layout's rectangle begins.
            widget->setGeometry(
                Arrange(bounds, entry.anchors, minimumSize(), rect.size()).translated(rect.topLeft()));
        }
    }
}

double ScaleWindow(const QFont& font, std::initializer_list<AnchorLayout*> layouts) {
    constexpr int kDesignFontHeight = 13;
    // A font 26 pixels high gives 2.0; a caption needing 2.5 in one layout raises all of them to
    // 2.5.
    double scale = QFontMetrics(font).height() / double(kDesignFontHeight);
    for (const AnchorLayout* layout : layouts) {
        scale = std::max(scale, layout->ScaleToFitCaptions());
    }
    for (AnchorLayout* layout : layouts) {
        layout->SetScale(scale);
    }
    return scale;
}

}  // namespace drivane
