#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/Version.h"
#include "ui/FormFixture.h"
#include "ui/TAboutBox.h"

namespace drivane::test {
namespace {

class AboutBoxTest : public FormTest {
protected:
    void SetUp() override {
        Start();
        box = new TAboutBox(form.get());
        form->SetAboutBox(box);
    }
    // Runs `whileOpen` once the box is up, from inside its modal loop.
    void WhileOpen(std::function<void()> whileOpen) {
        QTimer::singleShot(0, box, [this, whileOpen] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
            whileOpen();
        });
    }
    TAboutBox* box = nullptr;
};

TEST_F(AboutBoxTest, ShowsNameAndVersionAndClosesWithOkOnEnter) {
    EXPECT_EQ(box->windowTitle(), "About Drivane");
    EXPECT_EQ(box->ProductName->text(), "Drivane");
    EXPECT_EQ(box->Version->text(), DRIVANE_VERSION);
    EXPECT_FALSE(box->ProgramIcon->pixmap().isNull());
    WhileOpen([this] { QTest::keyClick(box->OKButton, Qt::Key_Return); });
    EXPECT_EQ(box->ShowModal(), TAboutBox::mrOk);
}

TEST_F(AboutBoxTest, EscapeDoesNotCloseItButTheCloseBoxCancels) {
    bool stillOpen = false;
    WhileOpen([this, &stillOpen] {
        QTest::keyClick(box, Qt::Key_Escape);
        stillOpen = box->isVisible();
        box->close();
    });
    EXPECT_EQ(box->ShowModal(), TAboutBox::mrCancel);
    EXPECT_TRUE(stillOpen);
}

TEST_F(AboutBoxTest, OpeningItWhileOpenIsRefusedWithTheErrorReport) {
    WhileOpen([this] {
        form->AboutDrivane1->trigger();  // the tray menu's item while the box is shown
        box->OKButton->click();
    });
    form->SpeedButton1Click();
    EXPECT_EQ(presenter.errors, std::vector<QString>{"Cannot make a visible window modal."});
    // The same single box opens again afterwards.
    WhileOpen([this] { box->OKButton->click(); });
    form->SpeedButton1Click();
    EXPECT_EQ(presenter.errors.size(), 1u);
}

// The program makes the box at its first opening, not at start-up, and keeps that one box.
class AboutBoxMakerTest : public FormTest {};

TEST_F(AboutBoxMakerTest, MakesTheBoxAtTheFirstOpeningOnly) {
    Start();
    int made = 0;
    TAboutBox* madeBox = nullptr;
    form->SetAboutBoxMaker([&] {
        ++made;
        return madeBox = new TAboutBox(form.get());
    });
    EXPECT_EQ(made, 0);
    for (int opening = 1; opening <= 2; ++opening) {
        QTimer::singleShot(0, form.get(), [&] { madeBox->OKButton->click(); });
        form->SpeedButton1Click();
        EXPECT_EQ(made, 1) << "opening " << opening;
    }
}

}  // namespace
}  // namespace drivane::test
