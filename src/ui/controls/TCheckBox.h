#pragma once

#include <QCheckBox>
#include <functional>

namespace drivane {

// A check box whose click handler runs for the user's click and, synchronously, whenever code changes its
// state: the option logic relies on loading a value into a box having the same effects as clicking it.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TCheckBox(const QString& caption, QWidget* parent);

    bool Checked() const { return isChecked(); }
    // Sets the state; when it changes, runs OnClick here and now. Errors reach the caller.
    void SetChecked(bool value);

    std::function<void()> OnClick;
};

}  // namespace drivane
