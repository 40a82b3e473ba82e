/*
 * Wraps a standard icon in an engine that starts out with just the widget and the icon's
 * identifier. The first request for painting, a pixmap or sizes goes through Resolved, which asks
 * the widget's style and keeps the answer for later requests.
 */
#include "ui/controls/DeferredStyleIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace drivane {

namespace {

class DeferredStyleIconEngine final : public QIconEngine {
public:
    DeferredStyleIconEngine(const QWidget* widget, QStyle::StandardPixmap which)
        : widget_(widget), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Resolved().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Resolved().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Resolved().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Resolved().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("DrivaneDeferredStyleIcon"); }
    QIconEngine* clone() const override { return new DeferredStyleIconEngine(*this); }
    // Answered without Resolved, since a mere test for an icon would otherwise trigger the lookup
    // being put off.
    bool isNull() override { return false; }

private:
    const QIcon& Resolved() {
        if (!resolved_) {
            // The QPointer reads as null once the widget is destroyed, which yields an empty icon.
            // Either result is kept, so a later style change does not alter an icon already
            // resolved.
            const QStyle* style = widget_ != nullptr ? widget_->style() : nullptr;
            resolved_ = style != nullptr ? style->standardIcon(which_, nullptr, widget_) : QIcon();
        }
        return *resolved_;
    }

    QPointer<const QWidget> widget_;
    QStyle::StandardPixmap which_;
    std::optional<QIcon> resolved_;
};

}  // namespace

QIcon DeferredStyleIcon(const QWidget* widget, QStyle::StandardPixmap which) {
    return QIcon(new DeferredStyleIconEngine(widget, which));
}

}  // namespace drivane
