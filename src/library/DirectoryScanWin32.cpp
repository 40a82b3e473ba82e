#include <windows.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "library/DirectoryScan.h"
#include "library/ScanRules.h"
#include "platform/FileIo.h"
#include "platform/WideText.h"

namespace drivane {

namespace {

using scan_rules::Enabled;
using scan_rules::HasLineBreak;
using scan_rules::kEntriesPerBreath;
using scan_rules::KindOf;

// Hidden and system entries are neither candidates nor entered, whatever else their attributes say.
constexpr DWORD kSkippedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// One folder of the walk: its path and its findings, in the order the file system delivers them.
struct Listing {
    struct Entry {
        std::string name;
        bool folder;
    };
    std::string path;
    std::vector<Entry> entries;
    std::size_t next = 0;
};

class Walker {
public:
    Walker(bool recurse, ScanTarget& target) : recurse_(recurse), target_(target) {}

    // Depth first without recursion, so the depth of the tree is not limited by the stack.
    void Walk(const std::string& directory) {
        std::vector<Listing> stack(1);
        stack.back().path = directory;
        if (!Read(stack.back())) {
            return;
        }
        while (!stack.empty() && !stopped_) {
            Listing& current = stack.back();
            if (current.next == current.entries.size()) {
                stack.pop_back();
                continue;
            }
            const Listing::Entry& entry = current.entries[current.next++];
            std::string path = current.path + '\\' + entry.name;
            if (!entry.folder) {
                target_.AddCandidate(path);
                continue;
            }
            Listing child;
            child.path = std::move(path);
            if (Read(child)) {
                stack.push_back(std::move(child));  // `current` and `entry` are not used after this
            }
        }
    }

private:
    // FindFirstFileW enters directory symbolic links and junctions like folders, so a link to an ancestor
    // would loop for ever: each folder, known by its volume and file index, is walked once per scan.
    bool FirstVisit(const std::string& path) {
        // The trailing separator makes "C:" the root of drive C rather than its current folder.
        const std::optional<fileio::FileStatus> status = fileio::StatusOfPath(path + '\\');
        return status && visited_.insert(status->identity).second;
    }

    // Only what opens as a regular file after following links is a picture: not a file link whose target is
    // gone (or is no file), and not a FIFO or a device that Wine's drive Z: shows as a plain file with the
    // archive attribute (reading a FIFO could block the change). Those always list with size 0, so only
    // links and empty entries are opened to look; every other entry costs nothing.
    static bool IsRegularFile(const WIN32_FIND_DATAW& found, const std::string& folder,
                              const std::string& name) {
        const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        const bool empty = found.nFileSizeHigh == 0 && found.nFileSizeLow == 0;
        if (!link && !empty) {
            return true;
        }
        const std::optional<fileio::FileStatus> status = fileio::StatusOfPath(folder + '\\' + name);
        return status && status->type == fileio::FileType::Regular;
    }

    // Lists the folder; false when this scan has entered it already or it cannot be read.
    bool Read(Listing& listing) {
        if (!FirstVisit(listing.path)) {
            return false;
        }
        WIN32_FIND_DATAW found{};
        // FindExInfoBasic leaves out the short 8.3 names, which the scan never uses.
        const HANDLE find =
            FindFirstFileExW(wide::SystemPath(listing.path + "\\*").c_str(), FindExInfoBasic, &found,
                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) {
            return false;
        }
        const bool pathBreaks = HasLineBreak(listing.path);
        do {
            if (++entriesRead_ % kEntriesPerBreath == 0 && !target_.KeepGoing()) {
                stopped_ = true;
                break;
            }
            if ((found.dwFileAttributes & kSkippedAttributes) != 0) {
                continue;
            }
            std::string name = wide::Narrow(found.cFileName);
            if (name == "." || name == "..") {
                continue;
            }
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                if (recurse_) {
                    listing.entries.push_back({std::move(name), true});
                }
            } else if (Enabled(KindOf(name), target_) && !pathBreaks && !HasLineBreak(name) &&
                       IsRegularFile(found, listing.path, name)) {
                listing.entries.push_back({std::move(name), false});
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return true;
    }

    bool recurse_;
    ScanTarget& target_;
    std::set<fileio::FileIdentity> visited_;
    long long entriesRead_ = 0;
    bool stopped_ = false;
};

}  // namespace

void ScanDirectory(const std::string& directory, bool recurse, ScanTarget& target) {
    Walker(recurse, target).Walk(directory);
}

}  // namespace drivane
