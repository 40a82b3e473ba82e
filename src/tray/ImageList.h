#pragma once

#include <QIcon>
#include <QObject>
#include <vector>

namespace drivane {

// A list of same-sized images, the source of the tray icon's pictures.
class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(int width, int height, QObject* owner) : QObject(owner), width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    void Add(const QIcon& image) { images_.push_back(image); }
    QIcon Image(int index) const {
        return index >= 0 && index < Count() ? images_[static_cast<std::size_t>(index)] : QIcon();
    }

private:
    int width_;
    int height_;
    std::vector<QIcon> images_;
};

}  // namespace drivane
