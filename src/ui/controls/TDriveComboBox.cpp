#include "ui/controls/TDriveComboBox.h"

#include <QDir>
#include <QStorageInfo>

#include "ui/controls/TDirectoryListBox.h"

namespace drivane {

TDriveComboBox::TDriveComboBox(TDirectoryListBox* directoryList, QWidget* parent)
    : QComboBox(parent), directoryList_(directoryList) {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // A drive that is there but not ready (no disc, a label the system may not read) is still listed.
        if (volume.isValid()) {
            // Qt says "C:/"; the browser and the settings use the system's own "C:\".
            addItem(QDir::toNativeSeparators(volume.rootPath()));
        }
    }
    SelectVolumeOf(directoryList_->Directory());
    connect(this, &QComboBox::activated, this,
            [this](int index) { directoryList_->SetDirectory(itemText(index)); });
    connect(directoryList_, &TDirectoryListBox::DirectoryChanged, this, &TDriveComboBox::SelectVolumeOf);
}

void TDriveComboBox::SelectVolumeOf(const QString& directory) {
    const QString root = QDir::toNativeSeparators(QStorageInfo(directory).rootPath());
    if (root.isEmpty()) {
        return;
    }
    // The browser's own volume is always offered, even when the volume list left it out.
    if (findText(root) < 0) {
        addItem(root);
    }
    setCurrentIndex(findText(root));
}

}  // namespace drivane
