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

private:
    void Fill();

    QString directory_;
};

}  // namespace drivane
