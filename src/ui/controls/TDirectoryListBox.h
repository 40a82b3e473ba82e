#pragma once

#include <QListWidget>
#include <QString>

namespace drivane {

// The directory browser: the opened directory with its ancestors above it and its subdirectories below;
// a double click opens a line. The opened directory is Directory(), not merely the highlighted line.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent);

    const QString& Directory() const { return directory_; }
    void SetDirectory(const QString& directory);

Q_SIGNALS:
    void DirectoryChanged(const QString& directory);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void ScrollOpenedToTop();

    QString directory_;
    bool scrollWhenShown_ = false;
};

}  // namespace drivane
