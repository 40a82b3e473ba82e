#include "ui/controls/WheelNeedsFocus.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace drivane {

namespace {

class WheelFilter final : public QObject {
public:
    explicit WheelFilter(QWidget* control) : QObject(control), control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == control_ && event->type() == QEvent::Wheel && !Focused()) {
            // Filtered and ignored: QApplication hands an ignored wheel event on to the parent widget.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The focus may sit on the control or on a part of it (an editable box's text field).
    bool Focused() const {
        const QWidget* focused = QApplication::focusWidget();
        return focused != nullptr && (focused == control_ || control_->isAncestorOf(focused));
    }

    QWidget* control_;
};

}  // namespace

void WheelNeedsFocus(QWidget* control) {
    // The widget that takes the focus for the control; setting the control's policy would also overwrite
    // its focus proxy's.
    QWidget* taker = control->focusProxy() != nullptr ? control->focusProxy() : control;
    constexpr int kByWheel = Qt::WheelFocus & ~Qt::StrongFocus;
    taker->setFocusPolicy(static_cast<Qt::FocusPolicy>(taker->focusPolicy() & ~kByWheel));
    control->installEventFilter(new WheelFilter(control));
}

}  // namespace drivane
