#pragma once

#include <QObject>
#include <QString>

class QMenu;

namespace drivane {

class TImageList;

// The tray icon component. For now it only keeps its properties: the icon itself, the menu, the
// animation and minimising to the tray come with the tray work.
class TNotifyIcon : public QObject {
    Q_OBJECT
public:
    explicit TNotifyIcon(QObject* owner);

    bool Active() const { return active_; }
    void SetActive(bool value) { active_ = value; }
    const QString& Hint() const { return hint_; }
    void SetHint(const QString& value) { hint_ = value; }
    int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int value) { iconIndex_ = value; }
    bool MinFormToTray() const { return minFormToTray_; }
    void SetMinFormToTray(bool value) { minFormToTray_ = value; }
    TImageList* ImageList() const { return imageList_; }
    void SetImageList(TImageList* value) { imageList_ = value; }
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* value) { popupMenu_ = value; }

private:
    bool active_ = false;
    QString hint_;
    int iconIndex_ = 0;
    bool minFormToTray_ = false;
    TImageList* imageList_ = nullptr;
    QMenu* popupMenu_ = nullptr;
};

}  // namespace drivane
