#include "library/DirectoryScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "library/PseudoFileSystems.h"
#include "library/ScanRules.h"
#include "platform/Paths.h"

namespace drivane {

namespace {

using scan_rules::Enabled;
using scan_rules::HasLineBreak;
using scan_rules::kEntriesPerBreath;
using scan_rules::KindOf;

// Folders open at once below the top of the walk: enough to list a folder's subfolders without opening
// the chain down to it again, and few enough for any open-file limit.
constexpr std::size_t kOpenLevels = 8;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// One folder of the walk: its name in its parent, its findings in the order the file system delivers
// them (pictures and the folders to enter), and its descriptor while it is among the deepest open ones.
struct Listing {
    struct Entry {
        std::string name;
        bool folder;
    };
    std::string name;
    std::vector<Entry> entries;
    std::size_t next = 0;
    std::size_t pathLength = 0;  // the folder's path is the walk's path cut to this length
    int fd = -1;
};

class Walker {
public:
    Walker(bool recurse, ScanTarget& target) : recurse_(recurse), target_(target) {}
    ~Walker() {
        for (Listing& listing : stack_) {
            Close(listing);
        }
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Depth first, without recursion and with few folders open: folders are opened relative to their
    // parent (no path length limit) and only the deepest few stay open, so depth is limited neither by
    // the open-file limit nor by the stack.
    void Walk(const std::string& directory) {
        std::string path = directory;
        const std::string toOpen = directory.empty() ? std::string(1, paths::kSeparator) : directory;
        Listing top;
        top.fd = open(toOpen.c_str(), kFolderFlags);
        if (top.fd < 0) {
            return;
        }
        stack_.push_back(std::move(top));
        if (!Read(path, stack_.back())) {
            return;
        }
        while (!stack_.empty() && !stopped_) {
            Listing& current = stack_.back();
            if (current.next == current.entries.size()) {
                Close(current);
                stack_.pop_back();
                continue;
            }
            const Listing::Entry& entry = current.entries[current.next++];
            path.resize(current.pathLength);
            path.push_back(paths::kSeparator);
            path += entry.name;
            if (!entry.folder) {
                target_.AddCandidate(path);
                continue;
            }
            const int parent = OpenLevel(stack_.size() - 1);
            Listing child;
            child.name = entry.name;
            child.fd = parent >= 0 ? openat(parent, entry.name.c_str(), kFolderFlags) : -1;
            if (child.fd < 0) {
                continue;  // a folder the system cannot open is passed over
            }
            if (!Read(path, child)) {
                Close(child);
                continue;
            }
            stack_.push_back(std::move(child));
            if (stack_.size() > kOpenLevels + 1) {
                Close(stack_[stack_.size() - 1 - kOpenLevels]);
            }
        }
    }

private:
    static void Close(Listing& listing) {
        if (listing.fd >= 0) {
            close(listing.fd);
            listing.fd = -1;
        }
    }

    // The descriptor of the walk's folder at `level`, opened again from its nearest open ancestor when it
    // was closed to keep the count down (the top folder stays open throughout).
    int OpenLevel(std::size_t level) {
        if (stack_[level].fd >= 0) {
            return stack_[level].fd;
        }
        std::size_t from = level;
        while (stack_[from].fd < 0) {
            --from;
        }
        int fd = stack_[from].fd;
        for (std::size_t k = from + 1; k <= level && fd >= 0; ++k) {
            const int next = openat(fd, stack_[k].name.c_str(), kFolderFlags);
            if (k > from + 1) {
                close(fd);
            }
            fd = next;
        }
        stack_[level].fd = fd;
        return fd;
    }

    // Lists the open folder at `path` into `listing`; false when this scan has entered it already (through
    // another link: each folder is walked once, so a graph of links costs no more than the folders it
    // reaches), when it belongs to a pseudo file system such as /proc, or when it cannot be read.
    bool Read(const std::string& path, Listing& listing) {
        struct stat self {};
        if (fstat(listing.fd, &self) != 0 || pseudo_.Holds(listing.fd, self.st_dev) ||
            !visited_.emplace(self.st_dev, self.st_ino).second) {
            return false;
        }
        // The listing keeps its own descriptor for its subfolders; the directory stream takes a copy.
        const int copy = fcntl(listing.fd, F_DUPFD_CLOEXEC, 0);
        DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
        if (dir == nullptr) {
            if (copy >= 0) {
                close(copy);
            }
            return false;
        }
        listing.pathLength = path.size();
        // A name with a line break cannot be stored in the settings file, and nor can anything below it.
        const bool pathBreaks = HasLineBreak(path);
        while (const dirent* entry = readdir(dir)) {
            if (++entriesRead_ % kEntriesPerBreath == 0 && !target_.KeepGoing()) {
                stopped_ = true;
                break;
            }
            // Hidden names, "." and ".." among them, are neither candidates nor entered.
            if (entry->d_name[0] == '.') {
                continue;
            }
            const std::size_t length = std::strlen(entry->d_name);
            const PictureKind kind = KindOf(std::string_view(entry->d_name, length));
            const bool wanted = Enabled(kind, target_) && !pathBreaks &&
                                !HasLineBreak(std::string_view(entry->d_name, length));
            if (!wanted && !recurse_) {
                continue;
            }
            unsigned char type = entry->d_type;
            // d_type tells most entries apart without a stat; links (followed) and unknown types need one.
            // Only what is a regular file after following links is a picture: a dangling link or a FIFO
            // named like a picture is not (reading a FIFO could block the change).
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat info {};
                type = fstatat(dirfd(dir), entry->d_name, &info, 0) != 0 ? DT_UNKNOWN
                       : S_ISDIR(info.st_mode)                           ? DT_DIR
                       : S_ISREG(info.st_mode)                           ? DT_REG
                                                                         : DT_UNKNOWN;
            }
            if ((type == DT_DIR && recurse_) || (type == DT_REG && wanted)) {
                listing.entries.push_back({std::string(entry->d_name, length), type == DT_DIR});
            }
        }
        closedir(dir);
        return true;
    }

    bool recurse_;
    ScanTarget& target_;
    std::vector<Listing> stack_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    PseudoFileSystems pseudo_;
    long long entriesRead_ = 0;
    bool stopped_ = false;
};

}  // namespace

void ScanDirectory(const std::string& directory, bool recurse, ScanTarget& target) {
    Walker(recurse, target).Walk(directory);
}

}  // namespace drivane
