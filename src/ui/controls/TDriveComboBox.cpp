#include "ui/controls/TDriveComboBox.h"

#include <QDir>
#include <QStorageInfo>

#include "ui/controls/TDirectoryListBox.h"

namespace drivane {

TDriveComboBox::TDriveComboBox(TDirectoryListBox* directoryList, QWidget* parent)
    : QComboBox(parent), directoryList_(directoryList) {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) {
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
    const int index = findText(QDir::toNativeSeparators(QStorageInfo(directory).rootPath()));
    if (index >= 0) {
        setCurrentIndex(index);
    }
}

}  // namespace drivane
