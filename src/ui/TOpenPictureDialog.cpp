#include "ui/TOpenPictureDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <optional>

#include "wallpaper/PictureFilter.h"
#include "wallpaper/convert/PictureConverter.h"
#include "wallpaper/convert/PreviewPicture.h"

namespace drivane {

TOpenPictureDialog::TOpenPictureDialog(QObject* owner) : QObject(owner), Runner(RunPictureFileDialog) {}

bool TOpenPictureDialog::Execute(QWidget* parent) {
    return Runner(*this, parent);
}

QImage PreviewOfPicture(const QString& path, QSize box) {
    const std::string name = QDir::toNativeSeparators(path).toUtf8().toStdString();
    const std::optional<PictureType> type = PictureTypeOfPath(name);
    if (!type || box.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    convert::PreviewPicture picture(static_cast<uint32_t>(box.width()), static_cast<uint32_t>(box.height()));
    try {
        DecodePicture(name, *type, picture);
    } catch (const EPictureError&) {
        return {};  // the wallpaper could not be made of it either: nothing to show
    }
    const std::vector<uint32_t> pixels = picture.Pixels();
    QImage image(static_cast<int>(picture.width()), static_cast<int>(picture.height()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        std::copy_n(pixels.data() + static_cast<std::size_t>(y) * picture.width(), picture.width(),
                    reinterpret_cast<uint32_t*>(image.scanLine(y)));
    }
    // A small picture is shown enlarged to the box, as a thumbnail is.
    const bool small = image.width() < box.width() && image.height() < box.height();
    return small ? image.scaled(box, Qt::KeepAspectRatio, Qt::FastTransformation) : image;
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
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(180, 180);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        const QImage image = PreviewOfPicture(path, preview->size() - QSize(8, 8));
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
