#pragma once

#include <QComboBox>

namespace drivane {

class TDirectoryListBox;

// The drive selector: the mounted volumes; choosing one opens its root in the linked directory browser,
// and the entry follows the volume of the browser's directory.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    TDriveComboBox(TDirectoryListBox* directoryList, QWidget* parent);

private:
    void SelectVolumeOf(const QString& directory);

    TDirectoryListBox* directoryList_;
};

}  // namespace drivane
