#include "ui/controls/TDirectoryListBox.h"

#include <QDir>
#include <QStyle>

#include "platform/Paths.h"
#include "ui/controls/DeferredStyleIcon.h"

namespace drivane {

namespace {

constexpr int kFolderPathRole = Qt::UserRole;

// A root keeps its separator, every other directory has none; the system's own separator ("C:\Pics" on
// Windows, where Qt writes "/").
QString Normalised(const QString& directory) {
    const QString clean = QDir::cleanPath(QDir(directory).absolutePath());
    return clean.isEmpty() ? QStringLiteral("/") : QDir::toNativeSeparators(clean);
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { SetDirectory(item->data(kFolderPathRole).toString()); });
    SetDirectory(QDir::currentPath());
}

void TDirectoryListBox::SetDirectory(const QString& directory) {
    const QString next = Normalised(directory);
    if (next == directory_ && count() > 0) {
        return;
    }
    directory_ = next;
    Fill();
    Q_EMIT DirectoryChanged(directory_);
}

void TDirectoryListBox::Fill() {
    clear();
    const QIcon open = DeferredStyleIcon(this, QStyle::SP_DirOpenIcon);
    const QIcon closed = DeferredStyleIcon(this, QStyle::SP_DirClosedIcon);

    QStringList chain;
    for (QDir dir(directory_);;) {
        chain.prepend(QDir::toNativeSeparators(dir.absolutePath()));
        if (dir.isRoot() || !dir.cdUp()) {
            break;
        }
    }
    int depth = 0;
    for (const QString& ancestor : chain) {
        const QString name = depth == 0 ? ancestor : QDir(ancestor).dirName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QChar(' ')) + name, this);
        item->setData(kFolderPathRole, ancestor);
        ++depth;
    }
    QListWidgetItem* opened = item(count() - 1);
    setCurrentItem(opened);
    const QStringList children =
        QDir(directory_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& child : children) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, QChar(' ')) + child, this);
        item->setData(kFolderPathRole,
                      QString::fromStdString(paths::Join(directory_.toStdString(), child.toStdString())));
    }
    // Scrolling lays the items out, which looks their icons up: a hidden browser (start-up fills it while
    // it is hidden) scrolls when it is shown.
    if (isVisible()) {
        ScrollOpenedToTop();
    } else {
        scrollWhenShown_ = true;
    }
}

void TDirectoryListBox::ScrollOpenedToTop() {
    scrollWhenShown_ = false;
    // The opened folder at the top of the view, so that its subfolders, which the user came for, are in
    // view below it rather than the ancestors above.
    if (QListWidgetItem* opened = currentItem()) {
        scrollToItem(opened, QAbstractItemView::PositionAtTop);
    }
}

void TDirectoryListBox::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    if (scrollWhenShown_) {
        ScrollOpenedToTop();
    }
}

}  // namespace drivane
