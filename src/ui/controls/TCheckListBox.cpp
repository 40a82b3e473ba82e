#include "ui/controls/TCheckListBox.h"

#include <QStyledItemDelegate>
#include <algorithm>

#include "app/ErrorReport.h"
#include "library/PathOrder.h"

namespace drivane {

namespace {
// The path's own bytes, kept beside the shown text so that comparisons and the settings file never go
// through a text conversion.
constexpr int kEntryPathRole = Qt::UserRole;

// Entries as wide as the list and no wider, so that the view elides a long path instead of offering a
// sideways scroll in which the file name hides beyond the edge.
class ListWidthDelegate final : public QStyledItemDelegate {
public:
    explicit ListWidthDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        hint.setWidth(std::min(hint.width(), view_->viewport()->width()));
        return hint;
    }

private:
    QAbstractItemView* view_;
};

}  // namespace

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A long path loses its middle, so the last folder's name stays in sight; the tip shows it whole.
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setItemDelegate(new ListWidthDelegate(this));
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (settingFromCode_) {
            return;
        }
        setCurrentItem(item);
        if (OnClickCheck) {
            Guarded(OnClickCheck);
        }
    });
}

QString TCheckListBox::Item(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr ? entry->text() : QString();
}

std::string TCheckListBox::Path(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr ? entry->data(kEntryPathRole).toByteArray().toStdString() : std::string();
}

int TCheckListBox::Add(const std::string& path) {
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (ComparePaths(Path(middle), path) <= 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    auto* entry = new QListWidgetItem(QString::fromUtf8(path));
    entry->setData(kEntryPathRole, QByteArray::fromStdString(path));
    entry->setToolTip(entry->text());
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    settingFromCode_ = true;
    entry->setCheckState(Qt::Unchecked);
    insertItem(low, entry);
    settingFromCode_ = false;
    return low;
}

void TCheckListBox::Delete(int index) {
    delete takeItem(index);
    // Qt moves the selection to the next entry; a second click on "Remove Directory" would then remove an
    // entry the user never chose.
    SetItemIndex(-1);
}

void TCheckListBox::Clear() {
    settingFromCode_ = true;
    clear();
    settingFromCode_ = false;
}

bool TCheckListBox::Checked(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr && entry->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked) {
    if (QListWidgetItem* entry = item(index)) {
        settingFromCode_ = true;
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        settingFromCode_ = false;
    }
}

int TCheckListBox::ItemIndex() const {
    const QListWidgetItem* entry = currentItem();
    return entry != nullptr && entry->isSelected() ? row(entry) : -1;
}

void TCheckListBox::SetItemIndex(int index) {
    setCurrentRow(index);
    if (index < 0) {
        clearSelection();
    }
}

}  // namespace drivane
