#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>

namespace drivane {

// Shows the program's message boxes. The desktop one uses QMessageBox; tests install a recorder.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // The error report: error icon, one OK button.
    virtual void ShowError(const QString& caption, const QString& text) = 0;
    // A plain notice: no icon, one OK button.
    virtual void ShowNotice(const QString& caption, const QString& text) = 0;
};

// The application object: its title (the taskbar text, and the caption of every message box) and the
// error report that the guard at each entry from the event loop shows.
class TApplication : public QObject {
    Q_OBJECT
public:
    static TApplication& Instance();

    const QString& Title() const { return title_; }
    void SetTitle(const QString& title);

    // The error report for an error that reached an entry from the event loop.
    void ShowException(const std::exception& error);
    // The simple message box: the title as caption, no icon, OK.
    void ShowMessage(const QString& text);

    // nullptr restores the desktop presenter. The presenter must outlive its installation.
    void SetPresenter(MessagePresenter* presenter);
    // The window message boxes are shown over while it is on the screen.
    void SetMainWindow(QWidget* window);
    // The program is ending: open message boxes close.
    void Close();

Q_SIGNALS:
    void TitleChanged(const QString& title);
    void Closing();

private:
    TApplication() = default;
    MessagePresenter& Presenter();

    QString title_;
    MessagePresenter* presenter_ = nullptr;
    QPointer<QWidget> mainWindow_;
};

inline TApplication& Application() {
    return TApplication::Instance();
}

}  // namespace drivane
