#pragma once

#include <sys/types.h>

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"

namespace drivane::test {

// The folder that GIO's keyfile settings backend writes to in this test program. The whole program runs
// with GSETTINGS_BACKEND=keyfile there, without the real session's display, desktop and bus variables, and
// with an XDG_RUNTIME_DIR of its own, so no test reaches the user's desktop.
const std::string& GSettingsConfigFolder();

// Removes a file or folder when the test ends, however it ends: QTemporaryDir cannot remove a name that is
// not valid UTF-8.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(std::string path) : path_(std::move(path)) {}
    ~RemovedAtEnd();
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    std::string path_;
};

// Saves `picture` as a BMP file at `path`.
void SaveBitmap(const QImage& picture, const std::string& path);

// The inode of the file `path` reaches, links followed; 0 (and a failed expectation) when there is none.
ino_t InodeOf(const std::string& path);

}  // namespace drivane::test
