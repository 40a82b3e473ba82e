/*
 * Routes errors and notices to message boxes through a replaceable presenter, with the
 * application's title as caption. An installed presenter takes precedence over the desktop one,
 * which blocks in a modal box until the user answers or Closing is emitted.
 */
#include "app/Application.h"

#include <QMessageBox>
#include <memory>

#include "app/ErrorReport.h"
#include "app/MessageBoxes.h"

namespace drivane {

namespace {

class DesktopPresenter final : public MessagePresenter {
public:
    explicit DesktopPresenter(const QPointer<QWidget>& mainWindow) : mainWindow_(mainWindow) {}
    void ShowError(const QString& caption, const QString& text) override {
        Show(QMessageBox::Critical, caption, text);
    }
    void ShowNotice(const QString& caption, const QString& text) override {
        Show(QMessageBox::NoIcon, caption, text);
    }

private:
    void Show(QMessageBox::Icon icon, const QString& caption, const QString& text) {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(icon, caption, text, mainWindow_);
        // Closing the program (the countdown's end) closes the box with it.
        const QPointer<QMessageBox> open = box.get();
        // exec() below runs a nested event loop, so Closing can arrive while the box is open;
        // reject() then ends exec().
        const auto connection =
            QObject::connect(&Application(), &TApplication::Closing, box.get(), [open] { open->reject(); });
        box->exec();
        QObject::disconnect(connection);
    }

    // A reference to the application's own pointer, so a window set after this presenter was built
    // is still seen, and a destroyed one reads as null.
    const QPointer<QWidget>& mainWindow_;
};

}  // namespace

TApplication& TApplication::Instance() {
    static TApplication instance;
    return instance;
}

void TApplication::SetTitle(const QString& title) {
    // Setting the same title again emits no TitleChanged.
    if (title == title_) {
        return;
    }
    title_ = title;
    Q_EMIT TitleChanged(title_);
}

void TApplication::ShowException(const std::exception& error) {
    Presenter().ShowError(title_, ErrorReportText(QString::fromUtf8(error.what())));
}

void TApplication::ShowMessage(const QString& text) {
    Presenter().ShowNotice(title_, text);
}

void TApplication::SetMainWindow(QWidget* window) {
    mainWindow_ = window;
}

void TApplication::Close() {
    Q_EMIT Closing();
}

void TApplication::SetPresenter(MessagePresenter* presenter) {
    presenter_ = presenter;
}

MessagePresenter& TApplication::Presenter() {
    // Built once, on the first call, even if another presenter is installed then.
    static DesktopPresenter desktop(mainWindow_);
    return presenter_ != nullptr ? *presenter_ : desktop;
}

}  // namespace drivane
