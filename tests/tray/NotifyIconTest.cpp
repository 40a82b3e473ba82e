/*
 * Drives a TNotifyIcon through its setters and through activation signals sent by a recording
 * tray, then compares the ordered text log of tray calls, and the events raised, with what is
 * expected. The fixture's Make also points Click at the newest host, so with several components a
 * click reaches the last one made. Animation frames are advanced by calling AnimateTick directly,
 * so no test waits for a timer. Components belong to the fixture's window unless a test gives
 * another owner or deletes them itself.
 */
#include <QCursor>
#include <QMenu>
#include <functional>

#include "app/Application.h"
#include "tray/FakeTray.h"
#include "tray/TraySound.h"

namespace drivane::test {
namespace {

using Calls = std::vector<std::string>;

TEST_F(TrayTest, StartsInactiveWithTheDefaultsAndTouchesNothing) {
    TNotifyIcon* icon = Make();
    EXPECT_FALSE(icon->Active());
    EXPECT_FALSE(icon->Animated());
    EXPECT_EQ(icon->AnimateDelay(), 50);
    EXPECT_EQ(icon->AnimatePriority(), tpNormal);
    EXPECT_EQ(icon->Hint(), "");
    EXPECT_EQ(icon->IconIndex(), 0);
    EXPECT_EQ(icon->ImageList(), nullptr);
    EXPECT_FALSE(icon->MinFormToTray());
    EXPECT_EQ(icon->PopupMenu(), nullptr);
    EXPECT_FALSE(icon->OnDblClick || icon->OnMouseDown || icon->OnMouseUp);
    EXPECT_FALSE(icon->AnimationRunning());
    EXPECT_TRUE(record.calls.empty());
}

TEST_F(TrayTest, ActiveShowsTheIconAtIconIndexWithTheTipAndHandsOverChanges) {
    TNotifyIcon* icon = Make();
    icon->SetHint("Drivane");
    icon->SetImageList(images);
    icon->SetIconIndex(1);
    EXPECT_TRUE(record.calls.empty()) << "nothing reaches the tray while inactive";

    icon->SetActive(true);
    icon->SetHint("Drivane 2");
    icon->SetIconIndex(2);
    // The list holds images 0 to 2, so index 7 is accepted and gives an entry without an icon.
    icon->SetIconIndex(7);
    icon->SetActive(false);
    // While active, a change of hint or index hands over the tip and the icon together, so the
    // three setters make three tip and icon pairs between "show" and "hide".
    EXPECT_EQ(record.calls, (Calls{"show B 'Drivane'", "tip 'Drivane 2'", "icon B", "tip 'Drivane 2'",
                                   "icon C", "tip 'Drivane 2'", "icon none", "hide"}));
    EXPECT_FALSE(icon->AnimationRunning()) << "a still icon needs no timer";
}

// Each property written again with the value it has: no hand-over, no timer, no hook.
TEST_F(TrayTest, WritingTheCurrentValueDoesNothing) {
    QMenu menu;
    QObject notAWindow;
    TNotifyIcon* icon = Make();
    icon->SetHint("Drivane");
    icon->SetImageList(images);
    icon->SetPopupMenu(&menu);
    icon->SetAnimateDelay(80);
    icon->SetActive(true);
    // The log already holds the "show" from activation, so the check is against this copy and not
    // against an empty list.
    const Calls before = record.calls;

    icon->SetActive(true);
    icon->SetAnimated(false);
    icon->SetAnimateDelay(80);
    icon->SetAnimatePriority(tpNormal);
    icon->SetHint(QStringLiteral("Drivane"));
    icon->SetIconIndex(0);
    icon->SetImageList(images);
    icon->SetPopupMenu(&menu);
    icon->SetMinFormToTray(false);
    EXPECT_EQ(record.calls, before);
    EXPECT_FALSE(icon->AnimationRunning());

    // Switching minimising off when it is off does not even look at the owner.
    TNotifyIcon* orphan = Make(&notAWindow);
    EXPECT_NO_THROW(orphan->SetMinFormToTray(false));
}

// The limit counts UTF-16 units but never splits a surrogate pair: 63 x's and the two-unit face
// make 65 units, a cut at 64 would leave half the face, so the tip ends after the 63 x's.
TEST_F(TrayTest, TheTipIsTheFirst64CharactersOfTheHint) {
    const QString sixtyFour = QString(64, QLatin1Char('x'));
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    const struct {
        QString hint;
        QString tip;
    } cases[] = {
        {QString(63, QLatin1Char('x')), QString(63, QLatin1Char('x'))},
        {sixtyFour, sixtyFour},
        {sixtyFour + "y", sixtyFour},
        {sixtyFour + QString(200, QLatin1Char('z')), sixtyFour},
        {QString(63, QLatin1Char('x')) + face, QString(63, QLatin1Char('x'))},
    };
    TNotifyIcon* icon = Make();
    icon->SetActive(true);
    // Each hint must differ from the one before it, since writing the current value hands nothing
    // over and the log would stay empty.
    for (const auto& c : cases) {
        record.calls.clear();
        icon->SetHint(c.hint);
        ASSERT_FALSE(record.calls.empty());
        // The tip comes first in the log; the icon follows it when the component is not animated.
        EXPECT_EQ(record.calls.front(), "tip '" + c.tip.toStdString() + "'") << c.hint.size();
    }
    EXPECT_EQ(icon->Hint().size(), 65) << "the property keeps the whole hint";
}

// Setting the list on an active component refreshes the entry at once, with image 0 because the
// index was left at its default.
TEST_F(TrayTest, WithoutAnImageListTheEntryHasNoIconUntilOneIsSet) {
    TNotifyIcon* icon = Make();
    icon->SetHint("Drivane");
    icon->SetActive(true);
    icon->SetImageList(images);
    EXPECT_EQ(record.calls, (Calls{"show none 'Drivane'", "tip 'Drivane'", "icon A"}));
}

TEST_F(TrayTest, AnimationShowsEveryImageInTurnWhateverTheIconIndex) {
    TNotifyIcon* icon = Make();
    icon->SetImageList(images);
    icon->SetIconIndex(2);
    icon->SetAnimated(true);
    icon->SetAnimateDelay(120);
    EXPECT_FALSE(icon->AnimationRunning()) << "no timer while inactive";

    icon->SetActive(true);
    EXPECT_TRUE(icon->AnimationRunning());
    EXPECT_EQ(icon->AnimationInterval(), 120);
    // Activation already showed frame 0, so five ticks over three images give B, C, A, B, C,
    // wrapping once.
    for (int i = 0; i < 5; ++i) {
        icon->AnimateTick();
    }
    EXPECT_EQ(record.calls, (Calls{"show A ''", "icon B", "icon C", "icon A", "icon B", "icon C"}));

    // A new hint goes out at once without disturbing the sequence.
    record.calls.clear();
    icon->SetHint("x");
    // The last frame was C, so this tick wraps to A; the hint sent only a tip, not an icon.
    icon->AnimateTick();
    EXPECT_EQ(record.calls, (Calls{"tip 'x'", "icon A"}));

    // Stopping the animation returns to the picture at IconIndex and stops the timer.
    record.calls.clear();
    icon->SetAnimated(false);
    EXPECT_FALSE(icon->AnimationRunning());
    // A tick after the stop must add nothing: the single "icon C" below comes from
    // SetAnimated(false) and IconIndex 2.
    icon->AnimateTick();
    EXPECT_EQ(record.calls, (Calls{"icon C"}));

    // Starting it again while showing goes on from the next frame at once.
    record.calls.clear();
    // The frame position survives the stop: A was the last frame shown, so B comes next, without
    // waiting for a tick.
    icon->SetAnimated(true);
    EXPECT_TRUE(icon->AnimationRunning());
    EXPECT_EQ(record.calls, (Calls{"icon B"}));

    icon->SetActive(false);
    EXPECT_FALSE(icon->AnimationRunning());
}

TEST_F(TrayTest, AnimationOfOneImageOrNoneAndItsDelay) {
    TImageList single(16, 16, nullptr);
    // The copied image is still logged as B, because the record looks names up by the icon's cache
    // key.
    single.Add(images->Image(1));
    TNotifyIcon* icon = Make();
    icon->SetImageList(&single);
    icon->SetAnimated(true);
    icon->SetActive(true);
    icon->AnimateTick();
    icon->AnimateTick();
    icon->SetImageList(nullptr);
    // With no list this tick records nothing; the last two entries below come from removing the
    // list. With one image, each tick sends the same icon again.
    icon->AnimateTick();
    EXPECT_EQ(record.calls, (Calls{"show B ''", "icon B", "icon B", "tip ''", "icon none"}));

    // A delay of zero or less falls back to an interval of 50, the same as the default delay; 1 is
    // the smallest value used as given.
    const struct {
        int delay;
        int interval;
    } delays[] = {{200, 200}, {1, 1}, {0, 50}, {-5, 50}};
    for (const auto& d : delays) {
        icon->SetAnimateDelay(d.delay);
        EXPECT_EQ(icon->AnimationInterval(), d.interval) << d.delay;
    }
}

// One raised event in comparable form. The defaulted comparison lets whole vectors be checked,
// which covers order and count as well as content.
struct Event {
    std::string what;
    TMouseButton button;
    int x;
    int y;
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print events when a comparison
// fails.
void PrintTo(const Event& e, std::ostream* out) {
    *out << e.what << " " << e.button << " (" << e.x << "," << e.y << ")";
}

struct ClickCase {
    QSystemTrayIcon::ActivationReason reason;
    std::vector<Event> events;
};

TEST_F(TrayTest, EachKindOfClickRaisesItsEventsWithButtonAndCursorPosition) {
    QCursor::setPos(40, 30);
    // Read back instead of assuming (40,30), so the expectation follows wherever the platform
    // really put the cursor.
    const QPoint at = QCursor::pos();
    const ClickCase cases[] = {
        {QSystemTrayIcon::Trigger, {{"down", mbLeft, at.x(), at.y()}, {"up", mbLeft, at.x(), at.y()}}},
        {QSystemTrayIcon::Context, {{"down", mbRight, at.x(), at.y()}, {"up", mbRight, at.x(), at.y()}}},
        {QSystemTrayIcon::MiddleClick,
         {{"down", mbMiddle, at.x(), at.y()}, {"up", mbMiddle, at.x(), at.y()}}},
        {QSystemTrayIcon::DoubleClick, {{"double", mbLeft, 0, 0}}},
        {QSystemTrayIcon::Unknown, {}},
    };
    TNotifyIcon* icon = Make();
    std::vector<Event> events;
    icon->OnMouseDown = [&](QObject* sender, TMouseButton button, TShiftState, int x, int y) {
        EXPECT_EQ(sender, icon);
        events.push_back({"down", button, x, y});
    };
    icon->OnMouseUp = [&](QObject* sender, TMouseButton button, TShiftState, int x, int y) {
        EXPECT_EQ(sender, icon);
        events.push_back({"up", button, x, y});
    };
    icon->OnDblClick = [&](QObject* sender) {
        EXPECT_EQ(sender, icon);
        // OnDblClick passes only the sender, so the button and position are fixed fillers that
        // match the expected entry.
        events.push_back({"double", mbLeft, 0, 0});
    };
    for (const ClickCase& c : cases) {
        events.clear();
        // The events have been raised by the time Click returns, so the list can be compared
        // without running the event loop.
        Click(c.reason);
        EXPECT_EQ(events, c.events) << c.reason;
    }
}

TEST_F(TrayTest, RightClickOpensThePopupMenuAtTheCursorAfterMouseUp) {
    QMenu menu;
    menu.addAction("Change Wallpaper");
    TNotifyIcon* icon = Make();
    int ups = 0;
    icon->OnMouseUp = [&](QObject*, TMouseButton, TShiftState, int, int) {
        EXPECT_FALSE(menu.isVisible()) << "the menu opens after OnMouseUp";
        ++ups;
    };

    QCursor::setPos(120, 90);
    Click(QSystemTrayIcon::Context);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(menu.isVisible()) << "no menu set";

    icon->SetPopupMenu(&menu);
    Click(QSystemTrayIcon::Trigger);
    Click(QSystemTrayIcon::MiddleClick);
    EXPECT_FALSE(menu.isVisible()) << "only the right button opens the menu";
    // The fourth click in all: one before the menu was set, then left, middle and right, hence
    // four releases. Click returns with the menu still open, so opening it does not block.
    Click(QSystemTrayIcon::Context);
    EXPECT_EQ(ups, 4);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.geometry().topLeft(), QCursor::pos());
    menu.close();
}

TEST_F(TrayTest, MinimisingToTheTrayNeedsATopLevelOwner) {
    QObject plain;
    QWidget child(&owner);
    // Three owners that are refused: none at all, an object that is not a widget, and a widget
    // that is a child and not a window.
    for (QObject* notAForm : {static_cast<QObject*>(nullptr), &plain, static_cast<QObject*>(&child)}) {
        TNotifyIcon* icon = Make(notAForm);
        try {
            icon->SetMinFormToTray(true);
            ADD_FAILURE() << "no error for " << (notAForm ? notAForm->metaObject()->className() : "no owner");
        } catch (const ENotifyIconError& error) {
            EXPECT_STREQ(error.what(), "Owner must be a form");
        }
        EXPECT_FALSE(icon->MinFormToTray());
        // The other two components are deleted by their owners at the end of the test; one without
        // an owner has to be deleted here.
        if (notAForm == nullptr) {
            delete icon;
        }
    }
    EXPECT_NO_THROW(Make()->SetMinFormToTray(true));
}

// The record is declared before the owner window in the fixture, so it outlives components deleted
// with that window and can still take their final "hide".
TEST_F(TrayTest, DestroyingAnActiveComponentTakesTheIconOutOfTheTray) {
    TNotifyIcon* icon = Make();
    icon->SetAnimated(true);
    icon->SetImageList(images);
    icon->SetActive(true);
    delete icon;
    EXPECT_EQ(record.calls, (Calls{"show A ''", "hide"}));

    // Also when it goes with its owner.
    record.calls.clear();
    auto* window = new QWidget;
    Make(window)->SetActive(true);
    delete window;
    EXPECT_EQ(record.calls, (Calls{"show none ''", "hide"}));
}

TEST_F(TrayTest, ADestroyedImageListOrMenuIsDropped) {
    auto* list = new TImageList(16, 16, nullptr);
    list->Add(images->Image(2));
    auto* menu = new QMenu;
    TNotifyIcon* icon = Make();
    icon->SetImageList(list);
    icon->SetPopupMenu(menu);
    icon->SetActive(true);

    // The component is active, so losing its list also refreshes the entry, just as setting the
    // list to null does.
    delete list;
    EXPECT_EQ(icon->ImageList(), nullptr);
    EXPECT_EQ(record.calls, (Calls{"show C ''", "tip ''", "icon none"}));

    delete menu;
    EXPECT_EQ(icon->PopupMenu(), nullptr);
    int ups = 0;
    icon->OnMouseUp = [&](QObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    // The click must still raise its release event and must not reach for the deleted menu.
    Click(QSystemTrayIcon::Context);
    EXPECT_EQ(ups, 1);

    // A list that was replaced no longer reaches the component when it goes.
    auto* old = new TImageList(16, 16, nullptr);
    icon->SetImageList(old);
    icon->SetImageList(images);
    // Only the current list may clear the property; the death of a replaced one must leave the new
    // list in place.
    delete old;
    EXPECT_EQ(icon->ImageList(), images);
}

TEST_F(TrayTest, AnotherTrayTakesOverTheIconAndTheClicks) {
    TNotifyIcon* icon = Make();
    icon->SetImageList(images);
    icon->SetHint("Drivane");
    icon->SetActive(true);

    TrayRecord other;
    // Without the names the new record would log the icon as "?".
    other.names = record.names;
    other.available = false;
    auto host = std::make_unique<RecordingTrayHost>(other);
    RecordingTrayHost* otherHost = host.get();
    icon->SetTrayHost(std::move(host));
    // The old tray is told to hide and the new one to show, even though the new one reports itself
    // unavailable.
    EXPECT_EQ(record.calls, (Calls{"show A 'Drivane'", "hide"}));
    EXPECT_EQ(other.calls, (Calls{"show A 'Drivane'"}));
    EXPECT_FALSE(icon->TrayAvailable());

    int ups = 0;
    icon->OnMouseUp = [&](QObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    // Click would still signal through the first host, so the new one is signalled directly.
    Q_EMIT otherHost->Activated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(ups, 1);
    // Deleted by hand while the local record still exists, because the new host writes its "hide"
    // there.
    delete icon;
    EXPECT_EQ(other.calls.back(), "hide");
}

// Keeps only the error texts; titles and notices are dropped.
class RecordingPresenter final : public MessagePresenter {
public:
    void ShowError(const QString&, const QString& text) override { errors.push_back(text.toStdString()); }
    void ShowNotice(const QString&, const QString&) override {}
    std::vector<std::string> errors;
};

// Press and release are separate entries from the event loop: an error in one is reported and the other
// still runs.
TEST_F(TrayTest, AnErrorInAMouseEventIsReportedAndTheReleaseStillActs) {
    RecordingPresenter presenter;
    Application().SetPresenter(&presenter);
    TNotifyIcon* icon = Make();
    icon->SetMinFormToTray(true);
    icon->SetActive(true);
    // The exception does not come out of Click: it ends up at the presenter, and the release that
    // follows still runs.
    icon->OnMouseDown = [](QObject*, TMouseButton, TShiftState, int, int) {
        throw Exception("pressed badly");
    };
    Click(QSystemTrayIcon::Trigger);
    // The presenter is local to this test, so the application must let go of it before it is
    // destroyed.
    Application().SetPresenter(nullptr);

    // The reported text ends in a full stop that the thrown message does not have.
    EXPECT_EQ(presenter.errors, (std::vector<std::string>{"pressed badly."}));
    EXPECT_FALSE(icon->Active()) << "the left release restored the window";
    EXPECT_EQ(record.sounds, (std::vector<std::string>{TraySoundName(TraySoundEvent::Restore)}));
}

}  // namespace
}  // namespace drivane::test
