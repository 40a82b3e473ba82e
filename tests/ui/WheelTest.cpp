// The wheel over the interval box and the close-time edit: it changes them only once the user has given
// them the focus; unfocused, it goes on to the window and changes nothing.
#include <QtTest/qtestspontaneevent.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <string>

#include "settings/IniFile.h"
#include "ui/FormFixture.h"
#include "ui/controls/TSpinEdit.h"

namespace drivane::test {
namespace {

// Counts the wheel events that reach the window itself.
class WheelCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

// One notch towards the user (down), as the wheel sends it to the widget under the pointer.
void TurnWheelDown(QWidget* target) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Spontaneous, as from the window system: Qt hands only such wheel events on to the parent widget
    // (sendEvent would mark it as the program's own).
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

struct WheelCase {
    const char* name;
    // The control, and its part under the pointer.
    QWidget* (*control)(TestForm&);
    QWidget* (*pointedAt)(TestForm&);
    bool focused;
    const char* key;
    const char* storedAfter;
};

void PrintTo(const WheelCase& c, std::ostream* out) {
    *out << c.name;
}

QWidget* Interval(TestForm& f) {
    return f.ChangeTime;
}
QWidget* IntervalText(TestForm& f) {
    return f.ChangeTime->lineEdit();
}
QWidget* CloseTime(TestForm& f) {
    return f.CloseTime;
}
QWidget* CloseTimeText(TestForm& f) {
    return f.CloseTime->Editor();
}

class WheelTest : public FormTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, AControlTakesTheWheelOnlyWithFocus) {
    const WheelCase& c = GetParam();
    WriteSettings("[DRIVANE]\nSTRETCH=1\nCHANGETIME=5\nCLOSETIME=30\n");
    TestForm& f = Start();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    (c.focused ? c.control(f) : f.Button2)->setFocus();
    WheelCounter counter;
    f.installEventFilter(&counter);

    TurnWheelDown(c.pointedAt(f));
    EXPECT_EQ(IniFile(SettingsPath()).ReadString("DRIVANE", c.key, "<none>"), c.storedAfter);
    EXPECT_EQ(counter.count, c.focused ? 0 : 1) << "an unfocused control's wheel goes on to the window";
    f.removeEventFilter(&counter);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, WheelTest,
    ::testing::Values(WheelCase{"IntervalUnfocused", Interval, IntervalText, false, "CHANGETIME", "5"},
                      WheelCase{"IntervalFocused", Interval, IntervalText, true, "CHANGETIME", "6"},
                      WheelCase{"CloseTimeUnfocused", CloseTime, CloseTimeText, false, "CLOSETIME", "30"},
                      WheelCase{"CloseTimeFocused", CloseTime, CloseTimeText, true, "CLOSETIME", "29"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace drivane::test
