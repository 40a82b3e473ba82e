#include "app/Application.h"

#include <QMessageBox>

#include "app/ErrorReport.h"

namespace drivane {

namespace {

class DesktopPresenter final : public MessagePresenter {
public:
    void ShowError(const QString& caption, const QString& text) override {
        QMessageBox::critical(nullptr, caption, text, QMessageBox::Ok);
    }
    void ShowNotice(const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
        box.exec();
    }
};

}  // namespace

TApplication& TApplication::Instance() {
    static TApplication instance;
    return instance;
}

void TApplication::SetTitle(const QString& title) {
    if (title == title_) {
        return;
    }
    title_ = title;
    emit TitleChanged(title_);
}

void TApplication::ShowException(const std::exception& error) {
    Presenter().ShowError(title_, ErrorReportText(QString::fromUtf8(error.what())));
}

void TApplication::ShowMessage(const QString& text) {
    Presenter().ShowNotice(title_, text);
}

void TApplication::SetPresenter(MessagePresenter* presenter) {
    presenter_ = presenter;
}

MessagePresenter& TApplication::Presenter() {
    static DesktopPresenter desktop;
    return presenter_ != nullptr ? *presenter_ : desktop;
}

}  // namespace drivane
