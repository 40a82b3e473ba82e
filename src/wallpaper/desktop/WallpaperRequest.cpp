#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/Paths.h"
#include "wallpaper/desktop/ChangeLinks.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/SpannedPicture.h"

namespace drivane {

const std::string& WallpaperRequest::SpannedFile() {
    if (!spannedFile_) {
        spannedFile_.emplace();
        if (!monitors_.empty() && WriteSpannedPicture(monitors_, placement_, paths::SpannedBitmapPath())) {
            spannedFile_ = paths::SpannedBitmapPath();
        }
    }
    return *spannedFile_;
}

const std::string& WallpaperRequest::ChangingPathOf(const std::string& file,
                                                    std::optional<std::string>& changingPath) {
    if (changingPath) {
        return *changingPath;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path source = fs::absolute(file, error).lexically_normal();
    changingPath = source.string();
    if (error || file.empty()) {
        changingPath = file;
        return *changingPath;
    }

    fs::create_directories(linkFolder_, error);
    if (!number_) {
        // The next number after every link already there, so the names differ from whatever an earlier run
        // handed to the desktop. Every link of this change shares it.
        std::vector<std::string> earlier;
        std::uint64_t next = 1;
        for (fs::directory_iterator entry(linkFolder_, error), end; !error && entry != end;
             entry.increment(error)) {
            if (const auto number = ChangeLinkNumber(entry->path().filename().string())) {
                if (entry->path() != source) {
                    earlier.push_back(entry->path().string());
                }
                next = std::max(next, *number + 1);
            }
        }
        number_ = next;
        earlier_ = std::move(earlier);
    }

    const fs::path link = fs::path(linkFolder_) / ChangeLinkName(*number_, nextPart_++);
    // A hard link keeps the picture the desktop shows readable after the bitmap is deleted and written
    // anew for the next change; it cannot cross file systems, where a symbolic link has to do.
    // AT_SYMLINK_FOLLOW: link(2) would link a symbolic link itself, whose relative target then points
    // elsewhere from the link folder.
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, link.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        ::symlink(source.c_str(), link.c_str()) != 0) {
        return *changingPath;
    }
    links_.push_back(link.string());
    changingPath = fs::absolute(link, error).lexically_normal().string();
    return *changingPath;
}

void WallpaperRequest::Conclude(bool taken) {
    if (links_.empty()) {
        return;  // no desktop was handed a link of this change: the earlier ones may still be shown
    }
    std::error_code error;
    if (!taken) {
        for (const std::string& link : links_) {
            std::filesystem::remove(link, error);
        }
        return;
    }
    for (const std::string& old : earlier_) {
        std::filesystem::remove(old, error);
    }
}

}  // namespace drivane
