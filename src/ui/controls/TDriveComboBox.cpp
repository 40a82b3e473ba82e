#include "ui/controls/TDriveComboBox.h"

#include <QStorageInfo>

#include "ui/controls/TDirectoryListBox.h"

namespace drivane {

TDriveComboBox::TDriveComboBox(TDirectoryListBox* directoryList, QWidget* parent)
    : QComboBox(parent), directoryList_(directoryList) {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) {
            addItem(volume.rootPath());
        }
    }
    SelectVolumeOf(directoryList_->Directory());
    connect(this, &QComboBox::activated, this,
            [this](int index) { directoryList_->SetDirectory(itemText(index)); });
    connect(directoryList_, &TDirectoryListBox::DirectoryChanged, this, &TDriveComboBox::SelectVolumeOf);
}

void TDriveComboBox::SelectVolumeOf(const QString& directory) {
    const int index = findText(QStorageInfo(directory).rootPath());
    if (index >= 0) {
        setCurrentIndex(index);
    }
}

}  // namespace drivane
