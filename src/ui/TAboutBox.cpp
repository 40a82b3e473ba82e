/*
 * Builds a modal dialog of fixed size and turns each way of closing it into a modal result. The
 * constructor places the controls in two layouts, one for the window and one for the panel, scales
 * both together and then fixes the size. ShowModal runs the dialog until done is called, by the OK
 * button or by reject.
 */
#include "ui/TAboutBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/Version.h"
#include "ui/Pictures.h"
#include "ui/controls/AnchorLayout.h"

namespace drivane {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Drivane"));
    setWindowIcon(pictures::ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new AnchorLayout(this, {325, 276});

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    layout->Place(Panel1, {8, 8, 305, 225}, akLeft | akTop);
    auto* panelLayout = new AnchorLayout(Panel1, {305, 225});

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // Fits the 64 pixel picture to the label, whatever size the layout gives it.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(pictures::ProgramPicture(64));
    panelLayout->Place(ProgramIcon, {8, 8, 33, 33}, akLeft | akTop);
    ProductName = new QLabel(QStringLiteral("Drivane"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    panelLayout->Place(ProductName, {64, 8, 40, 13}, akLeft | akTop, true);
    Version = new QLabel(QStringLiteral(DRIVANE_VERSION), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    panelLayout->Place(Version, {64, 32, 15, 13}, akLeft | akTop, true);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    layout->Place(OKButton, {135, 244, 75, 25}, akLeft | akTop);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    setTabOrder(Panel1, OKButton);

    ScaleWindow(font(), {layout, panelLayout});
    // Read after the scaling, so that the fixed size is that of the scaled layout.
    setFixedSize(layout->minimumSize());
}

int TAboutBox::ShowModal() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centre minus half the box: 325 by 276 on a free area of 1920 by 1040 goes to (797, 382).
        move(screen->availableGeometry().center() - rect().center());
    }
    OKButton->setFocus();
    return exec();
}

// QDialog's close event ends here. The base version would return 0, not mrCancel.
void TAboutBox::reject() {
    done(mrCancel);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // Kept from QDialog, which would call reject on Esc. Other keys go on to it, so Enter still
    // presses the default button.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace drivane
