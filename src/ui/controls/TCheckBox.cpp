#include "ui/controls/TCheckBox.h"

#include "app/ErrorReport.h"

namespace drivane {

TCheckBox::TCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    // clicked is the user's toggle (mouse or space); setChecked from code does not emit it.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick) {
            Guarded(OnClick);
        }
    });
}

void TCheckBox::SetChecked(bool value) {
    if (value == isChecked()) {
        return;
    }
    setChecked(value);
    if (OnClick) {
        OnClick();
    }
}

}  // namespace drivane
