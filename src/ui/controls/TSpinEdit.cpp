/*
 * Joins a line edit and two arrow buttons into a number field that stores no number: Value parses
 * the text on demand. Arrow buttons, arrow keys and the wheel go through Step and SetValue to
 * SetText, which calls OnChange itself, while typing reaches OnChange through textEdited.
 */
#include "ui/controls/TSpinEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "app/ErrorReport.h"
#include "settings/IntegerText.h"

namespace drivane {

TSpinEdit::TSpinEdit(int minValue, int maxValue, int value, QWidget* parent)
    : QWidget(parent),
      minValue_(minValue),
      maxValue_(maxValue),
      edit_(new QLineEdit(this)),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
    edit_->setText(QString::number(std::clamp(value, minValue_, maxValue_)));
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
        // Ignoring the buttons' preferred height lets the two share the edit's height instead of
        // making the row taller.
        arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    }
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_, 1);
    row->addLayout(arrows);

    // QLineEdit emits textEdited for the user's edits but not for setText, so SetText's own call
    // of OnChange is not doubled.
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        if (OnChange) {
            Guarded(OnChange);
        }
    });
    connect(up_, &QToolButton::clicked, this, [this] { Guarded([this] { Step(1); }); });
    connect(down_, &QToolButton::clicked, this, [this] { Guarded([this] { Step(-1); }); });
}

int TSpinEdit::Value() const {
    // The result is not limited to the range: with 1 to 60, a typed 99 reads as 99.
    const auto number = ParseDecimalInteger(edit_->text().trimmed().toStdString());
    return number.value_or(minValue_);
}

void TSpinEdit::SetValue(int value) {
    SetText(QString::number(std::clamp(value, minValue_, maxValue_)));
}

QString TSpinEdit::Text() const {
    return edit_->text();
}

void TSpinEdit::SetText(const QString& text) {
    if (text == edit_->text()) {
        return;
    }
    // The text is in place before OnChange runs, so the handler reads the new value; setting the
    // same text again from there returns early, which ends the nesting.
    edit_->setText(text);
    if (OnChange) {
        OnChange();
    }
}

void TSpinEdit::Step(int delta) {
    // The sum is formed in a wider type so that stepping at the limits of int cannot overflow
    // before it is clamped.
    const long long next = static_cast<long long>(Value()) + delta;
    SetValue(static_cast<int>(std::clamp<long long>(next, minValue_, maxValue_)));
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    // A notch is 15 degrees, reported as 120 eighths of a degree (QWheelEvent::angleDelta).
    constexpr int kNotch = 120;
    wheelTurned_ += event->angleDelta().y();
    const int steps = wheelTurned_ / kNotch;
    // The remainder carries over: two turns of 80 make 160, which gives one step and leaves 40.
    wheelTurned_ -= steps * kNotch;
    if (steps != 0) {
        Guarded([this, steps] { Step(steps); });
    }
    event->accept();
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Guarded([this, key] { Step(key->key() == Qt::Key_Up ? 1 : -1); });
            return true;
        }
        // Only digits and signs may be typed; pasted text is taken as it is and read by Value().
        const QString typed = key->text();
        // Keys such as Backspace, whose text is empty or not printable, and Ctrl shortcuts pass
        // through to the edit.
        if (!typed.isEmpty() && typed.at(0).isPrint() &&
            key->modifiers().testFlag(Qt::ControlModifier) == false) {
            const QChar c = typed.at(0);
            if (!c.isDigit() && c != QChar('+') && c != QChar('-')) {
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace drivane
