#include "tray/TrayHost.h"

#include <QPixmap>

namespace drivane {

namespace {

class QtTrayHost final : public TrayHost {
public:
    void Show(const QIcon& icon, const QString& tip) override {
        // Created on first use: a Drivane that never shows its icon pays nothing for it.
        if (!tray_) {
            tray_ = std::make_unique<QSystemTrayIcon>();
            connect(tray_.get(), &QSystemTrayIcon::activated, this, &TrayHost::Activated);
        }
        tray_->setIcon(Displayable(icon));
        tray_->setToolTip(tip);
        tray_->show();
    }
    void Hide() override {
        if (tray_) {
            tray_->hide();
        }
    }
    void SetIcon(const QIcon& icon) override {
        if (tray_) {
            tray_->setIcon(Displayable(icon));
        }
    }
    void SetTip(const QString& tip) override {
        if (tray_) {
            tray_->setToolTip(tip);
        }
    }
    bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

private:
    // QSystemTrayIcon warns about an entry without an icon; an entry without a picture is a transparent one.
    QIcon Displayable(const QIcon& icon) {
        if (!icon.isNull()) {
            return icon;
        }
        if (blank_.isNull()) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            blank_ = QIcon(pixmap);
        }
        return blank_;
    }

    std::unique_ptr<QSystemTrayIcon> tray_;
    QIcon blank_;
};

}  // namespace

std::unique_ptr<TrayHost> MakeDesktopTrayHost() {
    return std::make_unique<QtTrayHost>();
}

}  // namespace drivane
