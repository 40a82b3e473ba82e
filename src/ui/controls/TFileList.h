#pragma once

#include <QWidget>
#include <string>
#include <vector>

namespace drivane {

// The hidden candidate list of a random change: paths in the order they were added, duplicates included.
// A plain vector behind a never-shown widget, so that a hundred thousand candidates cost next to nothing.
class TFileList : public QWidget {
    Q_OBJECT
public:
    explicit TFileList(QWidget* parent) : QWidget(parent) {}

    void Clear() { items_.clear(); }
    void Add(const std::string& path) { items_.push_back(path); }
    int Count() const { return static_cast<int>(items_.size()); }
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

}  // namespace drivane
