#pragma once

#include <QListWidget>
#include <functional>
#include <string>

namespace drivane {

// The sorted check list of directories: entries keep the directory list's order (letter case ignored, a
// path before the longer paths that begin with it). Setting a check mark from code runs nothing; the
// user's toggle (mouse or space) selects the entry and runs OnClickCheck.
class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent);

    int Count() const { return count(); }
    // The entry's text as shown, and the path it stands for as the file system's bytes.
    QString Item(int index) const;
    std::string Path(int index) const;
    // Inserts the path at its sorted place, unchecked; returns the new entry's index.
    int Add(const std::string& path);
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
