#include "ui/TOpenPictureDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

#include "wallpaper/PictureFilter.h"

namespace drivane {

TOpenPictureDialog::TOpenPictureDialog(QObject* owner) : QObject(owner), Runner(RunPictureFileDialog) {}

bool TOpenPictureDialog::Execute(QWidget* parent) {
    return Runner(*this, parent);
}

bool RunPictureFileDialog(TOpenPictureDialog& settings, QWidget* parent) {
    QFileDialog dialog(parent, settings.Title, settings.InitialDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Extensions match whatever their letter case, as the random change takes them.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QStringList filters = QtNameFilters(settings.Filter);
    dialog.setNameFilters(filters);
    if (settings.FilterIndex >= 1 && settings.FilterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[settings.FilterIndex - 1]);
    }
    dialog.selectFile(settings.FileName);

    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(180, 180);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid()) {
            reader.setScaledSize(size.scaled(preview->size() - QSize(8, 8), Qt::KeepAspectRatio));
        }
        const QImage image = reader.read();
        preview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    });

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    // Qt's dialogs give "/" on every system; Drivane keeps and compares paths in the system's own form
    // (the scan's "C:\Pics\a.jpg"), so the chosen picture is known as the same file at the next change.
    settings.FileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

}  // namespace drivane
