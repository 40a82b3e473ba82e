#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tray/ImageList.h"
#include "tray/NotifyIcon.h"
#include "tray/TrayHost.h"
#include "tray/TraySound.h"

namespace drivane::test {

// What the component asked of the tray and the sound player, in order. Icons are written by the name the
// test gave them ("none" for no icon), so a frame sequence reads as a list of names.
struct TrayRecord {
    std::vector<std::string> calls;
    std::vector<std::string> sounds;
    bool available = true;
    std::map<qint64, std::string> names;

    std::string Name(const QIcon& icon) const {
        if (icon.isNull()) {
            return "none";
        }
        const auto it = names.find(icon.cacheKey());
        return it != names.end() ? it->second : "?";
    }
};

class RecordingTrayHost final : public TrayHost {
public:
    explicit RecordingTrayHost(TrayRecord& record) : record_(record) {}
    void Show(const QIcon& icon, const QString& tip) override {
        record_.calls.push_back("show " + record_.Name(icon) + " '" + tip.toStdString() + "'");
    }
    void Hide() override { record_.calls.push_back("hide"); }
    void SetIcon(const QIcon& icon) override { record_.calls.push_back("icon " + record_.Name(icon)); }
    void SetTip(const QString& tip) override { record_.calls.push_back("tip '" + tip.toStdString() + "'"); }
    bool Available() const override { return record_.available; }

private:
    TrayRecord& record_;
};

class RecordingSound final : public TraySound {
public:
    explicit RecordingSound(TrayRecord& record) : record_(record) {}
    void Play(TraySoundEvent event) override { record_.sounds.push_back(TraySoundName(event)); }

private:
    TrayRecord& record_;
};

// A hidden top-level owner window, an image list of 16x16 images named A, B, C, and components made with
// the recording tray.
class TrayTest : public ::testing::Test {
protected:
    TrayTest() : images(new TImageList(16, 16, &owner)) {
        const std::pair<const char*, Qt::GlobalColor> pictures[] = {
            {"A", Qt::red}, {"B", Qt::green}, {"C", Qt::blue}};
        for (const auto& [name, color] : pictures) {
            QPixmap pixmap(16, 16);
            pixmap.fill(color);
            const QIcon icon(pixmap);
            record.names[icon.cacheKey()] = name;
            images->Add(icon);
        }
    }

    TNotifyIcon* Make(QObject* owner) {
        auto host = std::make_unique<RecordingTrayHost>(record);
        host_ = host.get();
        return new TNotifyIcon(owner, std::move(host), std::make_unique<RecordingSound>(record));
    }
    TNotifyIcon* Make() { return Make(&owner); }

    // The tray reports a click on the icon.
    void Click(QSystemTrayIcon::ActivationReason reason) { Q_EMIT host_->Activated(reason); }

    TrayRecord record;
    QWidget owner;
    TImageList* images;

private:
    RecordingTrayHost* host_ = nullptr;
};

}  // namespace drivane::test
