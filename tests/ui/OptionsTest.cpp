/*
 * Drives the option controls and checks what the actions leave behind: keys in the settings file,
 * calls recorded by the fake desktop, the state of the timers and the number of picture changes.
 * The fixture builds the window with Stretch already on and then empties the call record, so the
 * expected calls are those of the test's own actions. Combo box choices are made by setting the
 * index and then emitting activated, since Qt sends that signal only for a user's choice.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "settings/IniFile.h"
#include "ui/FormFixture.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TSpinEdit.h"
#include "ui/controls/TTimer.h"

namespace drivane::test {
namespace {

class OptionsTest : public FormTest {
protected:
    // The settings must be written before Start(), which builds the window from them. The calls
    // are cleared afterwards so that anything recorded during start-up does not count.
    void SetUp() override {
        WriteSettings("[DRIVANE]\nSTRETCH=1\n");
        Start();
        desktop.calls.clear();
    }
    // Opens the file anew on every call, so it reports what has been written to disk, not what the
    // form holds. The fallback text tells a key that was never written from one that has a value.
    std::string Key(const char* key) {
        IniFile settings(SettingsPath());
        return settings.ReadString("DRIVANE", key, "<none>");
    }
    // click() toggles the box and emits its signals without a shown window or mouse events; a
    // disabled button ignores it.
    void Click(QAbstractButton* box) { box->click(); }
};

TEST_F(OptionsTest, CloseTimeFieldWritesEveryNonEmptyTextLimited) {
    QLineEdit* editor = form->CloseTime->Editor();
    struct Step {
        const char* action;
        std::string stored;
        QString shown;
    };
    // The two named actions replace the whole text, while anything else is typed at the cursor and
    // so adds to what is there.
    const auto type = [&](const char* action) {
        const std::string a = action;
        if (a == "empty") {
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else if (a == "paste 100") {
            editor->selectAll();
            editor->insert(QStringLiteral("100"));  // as a paste: replaces the selection, emits textEdited
        } else {
            QTest::keyClicks(editor, QString::fromStdString(a));
        }
    };
    // The steps build on one another. Typing 4 and then 5 gives 45, and emptying the field leaves
    // 45 stored. A lone 1 is raised to 2 and the pasted 100 is lowered to 60, in the file and the
    // field alike.
    const Step steps[] = {
        {"empty", "<none>", ""}, {"4", "4", "4"},    {"5", "45", "45"},         {"empty", "45", ""},
        {"1", "2", "2"},         {"empty", "2", ""}, {"paste 100", "60", "60"},
    };
    for (const Step& step : steps) {
        type(step.action);
        EXPECT_EQ(Key("CLOSETIME"), step.stored) << step.action;
        EXPECT_EQ(form->CloseTime->Text(), step.shown) << step.action;
    }
    EXPECT_EQ(form->autoclose->toolTip(), "Close the program automatically after 60 seconds");
}

TEST_F(OptionsTest, CloseTimeArrowsStayInRange) {
    // The first Up goes from 59 to 60; the second must leave it at the upper limit.
    form->CloseTime->SetValue(59);
    QTest::keyClick(form->CloseTime->Editor(), Qt::Key_Up);
    QTest::keyClick(form->CloseTime->Editor(), Qt::Key_Up);
    EXPECT_EQ(Key("CLOSETIME"), "60");
    EXPECT_EQ(form->CloseTime->Text(), "60");
}

TEST_F(OptionsTest, AutoCloseAndTimedChangeExcludeEachOther) {
    Click(form->TimedChange);
    EXPECT_TRUE(form->ChangeTimer->Enabled());
    EXPECT_EQ(Key("TIMEDCHANGE"), "1");
    // Checking one box unchecks the other, stops its timer and stores its 0 as well, so the file
    // does not end up with both options on.
    Click(form->autoclose);
    EXPECT_FALSE(form->TimedChange->Checked());
    EXPECT_FALSE(form->ChangeTimer->Enabled());
    EXPECT_EQ(Key("TIMEDCHANGE"), "0");
    EXPECT_EQ(Key("AUTOCLOSE"), "1");
    EXPECT_FALSE(form->CloseTimer->Enabled()) << "checking auto-close starts no countdown";
    Click(form->TimedChange);
    EXPECT_FALSE(form->autoclose->Checked());
    EXPECT_EQ(Key("AUTOCLOSE"), "0");
    // Unchecking leaves the other box alone.
    Click(form->TimedChange);
    EXPECT_EQ(Key("TIMEDCHANGE"), "0");
    EXPECT_FALSE(form->autoclose->Checked());
}

TEST_F(OptionsTest, TileAndStretchReapplyTheDisplayStyleAtOnce) {
    // Tile starts off and Stretch on, so one click stores 1 for the first and 0 for the second.
    // The order of the calls is part of the check: the style is set before the refresh, and the
    // active apply comes last.
    Click(form->Tiled);
    EXPECT_EQ(Key("TILE"), "1");
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"tile 1", "refresh", "active apply"}));
    desktop.calls.clear();
    Click(form->Stretched);
    EXPECT_EQ(Key("STRETCH"), "0");
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"stretch 0", "refresh", "active apply"}));
}

// How to stretch: the user's choice is stored and re-applied at once; it is usable and re-applied only while
// Stretch is on, and survives Stretch being off.
TEST_F(OptionsTest, StretchModeIsStoredAndReappliedWithStretch) {
    QComboBox* mode = form->StretchModeBox;
    ASSERT_TRUE(mode->isEnabled());
    const auto choose = [&](int index) {
        mode->setCurrentIndex(index);
        Q_EMIT mode->activated(index);
    };
    choose(1);
    EXPECT_EQ(Key("STRETCHMODE"), "1");
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"stretch 1 fill", "refresh", "active apply"}));
    desktop.calls.clear();
    choose(2);
    EXPECT_EQ(Key("STRETCHMODE"), "2");
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"stretch 1 fit", "refresh", "active apply"}));

    desktop.calls.clear();
    // Turning Stretch off disables the choice and sends no mode, but the stored 2 stays, so
    // turning it on again brings back fit without a new choice.
    Click(form->Stretched);
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"stretch 0", "refresh", "active apply"}));
    EXPECT_EQ(Key("STRETCHMODE"), "2");
    desktop.calls.clear();
    Click(form->Stretched);
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"stretch 1 fit", "refresh", "active apply"}));

    // Setting the item from code runs nothing.
    desktop.calls.clear();
    mode->setCurrentIndex(0);
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(Key("STRETCHMODE"), "2");
}

TEST_F(OptionsTest, SimpleOptionsWriteTheirKeys) {
    const std::pair<TCheckBox*, const char*> boxes[] = {{form->AutoChange, "AUTOCHANGE"},
                                                        {form->bmpfile, "DOBMP"},
                                                        {form->giffile, "DOGIF"},
                                                        {form->jpgfile, "DOJPG"},
                                                        {form->pngfile, "DOPNG"},
                                                        {form->webpfile, "DOWEBP"},
                                                        {form->heicfile, "DOHEIC"},
                                                        {form->ShowEachOnce, "SHUFFLE"},
                                                        {form->UseActiveDeskTop, "ACTIVEDESKTOP"}};
    for (const auto& [box, key] : boxes) {
        // The expected value is derived from the state before the click, so the test does not
        // depend on the default of an option.
        const bool before = box->Checked();
        Click(box);
        EXPECT_EQ(Key(key), before ? "0" : "1") << key;
    }
    // The nine clicks together leave a single call, so options such as the file types must not set
    // or refresh the wallpaper.
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"active set"});
}

TEST_F(OptionsTest, ChoosingAnIntervalStoresItAndChecksOnlyWithTimedChangeOn) {
    // The last change is put 10 minutes before the fake clock's present, longer than the 5 minutes
    // chosen next. Nothing changes while TimedChange is off; checking it then finds the interval
    // passed and makes one change.
    form->LastChangeTime = DateTimeFromQDateTime(clock.now.addSecs(-10 * 60));
    form->ChangeTime->setCurrentIndex(1);  // "5 Minutes" chosen from the list
    Q_EMIT form->ChangeTime->activated(1);
    EXPECT_EQ(Key("CHANGETIME"), "1");
    EXPECT_EQ(form->changes, 0);

    Click(form->TimedChange);  // the last change is older than the interval: change at once
    EXPECT_EQ(form->changes, 1);
    form->ChangeTime->setCurrentIndex(2);
    Q_EMIT form->ChangeTime->activated(2);  // 10 minutes have not passed since that change
    EXPECT_EQ(form->changes, 1);
    // Exactly 10 minutes count as passed. Tick() is called directly, so the test does not wait for
    // a real timer.
    clock.now = clock.now.addSecs(10 * 60);
    form->ChangeTimer->Tick();
    EXPECT_EQ(form->changes, 2);
}

TEST_F(OptionsTest, TypingInTheIntervalFieldStoresTheIndex) {
    // The edited text matches no entry, so the combo box has no current index and -1 is stored as
    // it is.
    QTest::keyClicks(form->ChangeTime->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(Key("CHANGETIME"), "-1");
}

TEST_F(OptionsTest, FailedWriteIsReportedAndTheBoxKeepsItsState) {
    // The settings folder replaced by a file: nothing can be written there, whoever runs the test.
    std::filesystem::remove_all(paths::ConfigDirectory());
    WriteBytes(paths::ConfigDirectory(), "");

    // SetUp built the window while the folder was still there, so the failure falls on this write.
    // The box stays checked although nothing was stored, and exactly one message names the file.
    Click(form->AutoChange);
    EXPECT_TRUE(form->AutoChange->Checked());
    EXPECT_EQ(presenter.errors,
              std::vector<QString>{QString::fromStdString("Unable to write to " + SettingsPath() + ".")});
}

}  // namespace
}  // namespace drivane::test
