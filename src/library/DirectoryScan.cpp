#include "library/DirectoryScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace drivane {

namespace {

enum class PictureKind { None, Bmp, Jpg, Gif };

PictureKind KindOf(const char* name, std::size_t length) {
    const char* dot = static_cast<const char*>(memrchr(name, '.', length));
    if (dot == nullptr || name + length - dot != 4) {
        return PictureKind::None;
    }
    const char ext[3] = {AsciiUpper(dot[1]), AsciiUpper(dot[2]), AsciiUpper(dot[3])};
    if (std::memcmp(ext, "BMP", 3) == 0) {
        return PictureKind::Bmp;
    }
    if (std::memcmp(ext, "JPG", 3) == 0) {
        return PictureKind::Jpg;
    }
    if (std::memcmp(ext, "GIF", 3) == 0) {
        return PictureKind::Gif;
    }
    return PictureKind::None;
}

bool Enabled(PictureKind kind, const ScanTarget& target) {
    switch (kind) {
        case PictureKind::Bmp:
            return target.IsBmpEnabled();
        case PictureKind::Jpg:
            return target.IsJpgEnabled();
        case PictureKind::Gif:
            return target.IsGifEnabled();
        case PictureKind::None:
            break;
    }
    return false;
}

class Walker {
public:
    Walker(bool recurse, ScanTarget& target) : recurse_(recurse), target_(target) {}

    // Scans the directory open at `fd` (taken over) whose path is `path` ("" for the root).
    void Scan(int fd, std::string& path) {
        struct stat self {};
        if (fstat(fd, &self) != 0 || OnCurrentPath(self)) {
            close(fd);
            return;
        }
        DIR* dir = fdopendir(fd);
        if (dir == nullptr) {
            close(fd);
            return;
        }
        open_.emplace_back(self.st_dev, self.st_ino);
        const std::size_t base = path.size();
        while (const dirent* entry = readdir(dir)) {
            // Hidden names, "." and ".." among them, are neither candidates nor entered.
            if (entry->d_name[0] == '.') {
                continue;
            }
            const std::size_t length = std::strlen(entry->d_name);
            unsigned char type = entry->d_type;
            const PictureKind kind = KindOf(entry->d_name, length);
            // d_type tells most entries apart without a stat; links and unknown types need one, and only
            // when the answer matters.
            if (type == DT_UNKNOWN || (type == DT_LNK && (recurse_ || kind != PictureKind::None))) {
                struct stat info {};
                type = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode) ? DT_DIR
                                                                                                  : DT_REG;
            }
            path.push_back(paths::kSeparator);
            path.append(entry->d_name, length);
            if (type == DT_DIR) {
                if (recurse_) {
                    const int child = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    if (child >= 0) {
                        Scan(child, path);
                    }
                }
            } else if (Enabled(kind, target_)) {
                target_.AddCandidate(path);
            }
            path.resize(base);
        }
        open_.pop_back();
        closedir(dir);
    }

private:
    bool OnCurrentPath(const struct stat& info) const {
        for (const auto& [device, inode] : open_) {
            if (device == info.st_dev && inode == info.st_ino) {
                return true;
            }
        }
        return false;
    }

    bool recurse_;
    ScanTarget& target_;
    std::vector<std::pair<dev_t, ino_t>> open_;
};

}  // namespace

void ScanDirectory(const std::string& directory, bool recurse, ScanTarget& target) {
    const std::string toOpen = directory.empty() ? std::string(1, paths::kSeparator) : directory;
    const int fd = open(toOpen.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::string path = directory;
    Walker(recurse, target).Scan(fd, path);
}

}  // namespace drivane
