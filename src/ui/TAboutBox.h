#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace drivane {

// The about box: the program's icon, name and version, closed with OK (Enter or Space) or the close box.
// There is no cancel button, so Esc does not close it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // Modal results: OK, and the close box.
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TAboutBox(QWidget* parent);

    // Shows the box modally, centred on the screen; returns the modal result.
    int ShowModal();

    void reject() override;

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QPushButton* OKButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace drivane
