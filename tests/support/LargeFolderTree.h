#pragma once

#include <QTemporaryDir>
#include <string>

namespace drivane::test {

// A throwaway tree of many empty folders, two levels deep, with one picture ("picture.bmp") at its top:
// a scan of it keeps a change busy for a while. Made in memory (tmpfs) where the system has it: removing
// 100,000 folders from a disk takes minutes on some machines, from memory a moment.
class LargeFolderTree {
public:
    LargeFolderTree(int branches, int leavesPerBranch);
    ~LargeFolderTree();
    LargeFolderTree(const LargeFolderTree&) = delete;
    LargeFolderTree& operator=(const LargeFolderTree&) = delete;

    bool Made() const { return made_; }
    const std::string& Root() const { return root_; }
    std::string Picture() const { return root_ + "/picture.bmp"; }

private:
    QTemporaryDir place_;
    std::string root_;
    bool made_ = false;
};

}  // namespace drivane::test
