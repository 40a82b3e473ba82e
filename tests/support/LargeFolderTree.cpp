#include "support/LargeFolderTree.h"

#include <QDir>
#include <filesystem>
#include <system_error>

#include "support/Pictures.h"

namespace drivane::test {

namespace {

QString FastTemporaryPlace() {
    // Wine shows the Linux root as drive Z:, so the Windows tests find the memory file system there too.
    QString base = QDir::tempPath();
    for (const QString& memory : {QStringLiteral("/dev/shm"), QStringLiteral("Z:/dev/shm")}) {
        const QFileInfo info(memory);
        if (info.isAbsolute() && info.isDir() && info.isWritable()) {
            base = memory;
            break;
        }
    }
    return base + QStringLiteral("/drivane-tree-XXXXXX");
}

}  // namespace

LargeFolderTree::LargeFolderTree(int branches, int leavesPerBranch) : place_(FastTemporaryPlace()) {
    if (!place_.isValid()) {
        return;
    }
    root_ = place_.path().toStdString();
    std::error_code error;
    for (int branch = 0; branch < branches && !error; ++branch) {
        // Appended, not "b" + ...: GCC 12 warns falsely (-Wstringop-overflow) about the inlined insert.
        const std::filesystem::path folder =
            std::filesystem::path(root_) / std::string("b").append(std::to_string(branch));
        std::filesystem::create_directory(folder, error);
        for (int leaf = 0; leaf < leavesPerBranch && !error; ++leaf) {
            std::filesystem::create_directory(folder / std::string("l").append(std::to_string(leaf)), error);
        }
    }
    made_ = !error && WritePicture(Picture(), 16, 12, Qt::red);
}

LargeFolderTree::~LargeFolderTree() {
    // One sweep of the file system's own, much faster than QDir's walk over so many folders.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

}  // namespace drivane::test
