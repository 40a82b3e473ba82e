#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace drivane {

// A numeric edit with arrow buttons whose value is its text read as a decimal integer (the minimum when the
// text is not one). Every change of the text, by typing, by the arrows or by code, runs OnChange; a text
// the handler corrects runs it again, nested. QSpinBox refuses intermediate text (empty, out of range),
// which is exactly what the close-time handler has to see, hence this control.
class TSpinEdit : public QWidget {
    Q_OBJECT
public:
    TSpinEdit(int minValue, int maxValue, int value, QWidget* parent);

    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    int Value() const;
    // Limits the value to the range and shows it; runs OnChange when that changes the text.
    void SetValue(int value);
    QString Text() const;
    // Replaces the text as typing would; runs OnChange when it changes. Errors reach the caller.
    void SetText(const QString& text);
    QLineEdit* Editor() const { return edit_; }

    std::function<void()> OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // One step per notch of the wheel, as the arrows step (WheelNeedsFocus keeps an unfocused edit out).
    void wheelEvent(QWheelEvent* event) override;

private:
    void Step(int delta);

    // Eighths of a degree turned and not yet stepped (high-resolution wheels send fractions of a notch).
    int wheelTurned_ = 0;

    int minValue_;
    int maxValue_;
    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace drivane
