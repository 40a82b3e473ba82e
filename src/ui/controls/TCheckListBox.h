#pragma once

#include <QListWidget>
#include <functional>

namespace drivane {

// The sorted check list of directories: entries keep the directory list's order (letter case ignored, a
// path before the longer paths that begin with it). Setting a check mark from code runs nothing; the
// user's toggle (mouse or space) selects the entry and runs OnClickCheck.
class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent);

    int Count() const { return count(); }
    QString Item(int index) const;
    // Inserts at the sorted place, unchecked; returns the new entry's index.
    int Add(const QString& text);
    void Delete(int index);
    void Clear();
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // The selected entry, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    std::function<void()> OnClickCheck;

private:
    bool settingFromCode_ = false;
};

}  // namespace drivane
