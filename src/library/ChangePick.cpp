/*
 * Picks the pictures of one random change, either freely or within a stored round that shows each
 * picture once. In a round, both pick functions load the hashes already shown for this folder
 * list, choose, add the choice and save before they return. The round holds path hashes rather
 * than indexes, so it stays usable when a later scan orders the candidates differently.
 */
#include "library/ChangePick.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "library/RandomPick.h"
#include "library/ShuffleRound.h"
#include "library/ShuffleRoundFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace drivane {

uint64_t FolderListHash(std::vector<ListedFolder> folders) {
    // The window lists its folders sorted and the command line in the settings file's order: the same
    // collection either way.
    std::sort(folders.begin(), folders.end(), [](const ListedFolder& a, const ListedFolder& b) {
        return std::tie(a.path, a.withSubfolders) < std::tie(b.path, b.withSubfolders);
    });
    // The subfolder mark is part of the text: /a searched with subfolders adds /a, a NUL and 1,
    // without them /a, a NUL and 0, so changing the mark gives another collection.
    std::string text;
    for (const ListedFolder& folder : folders) {
        // No path holds a NUL character, so no two lists make the same text.
        text += folder.path;
        text += '\0';
        text += folder.withSubfolders ? '1' : '0';
    }
    return StableHash64(text);
}

int PickForChange(const std::vector<std::string>& candidates, const std::string& current,
                  const std::vector<ListedFolder>& folders, bool eachOnce,
                  const std::function<int(int)>& draw) {
    if (!eachOnce) {
        return PickCandidate(candidates, current, draw);
    }
    if (candidates.empty()) {
        return -1;  // nothing changes, and the round stays as it was
    }
    const std::string path = paths::ShownPicturesFilePath();
    StoredRound round{FolderListHash(folders), {}};
    RoundPick pick = PickInRound(candidates, current, LoadRound(path, round.folderList), draw);
    round.shown = std::move(pick.shown);
    if (!SaveRound(path, round)) {
        throw Exception("Unable to write to " + path);
    }
    return pick.index;
}

std::vector<int> PickForMonitorsChange(const std::vector<std::string>& candidates,
                                       const std::vector<MonitorToFill>& monitors,
                                       const std::vector<ListedFolder>& folders, bool eachOnce,
                                       const std::function<Shape(const std::string&)>& shapeOf,
                                       const std::function<int(int)>& draw) {
    // Picks from a subset but answers in indexes of `candidates`. With pool {2, 5, 7}, a pick of 1
    // becomes 5; a negative pick stays -1. The shape callback gets a position in the pool as well,
    // so it looks up `paths`, not `candidates`.
    const auto pickAmong = [&](const std::vector<std::size_t>& pool) {
        std::vector<std::string> paths;
        paths.reserve(pool.size());
        for (const std::size_t i : pool) {
            paths.push_back(candidates[i]);
        }
        std::vector<int> picks = PickForMonitors(
            monitors, paths, [&](std::size_t i) { return shapeOf(paths[i]); }, draw);
        for (int& pick : picks) {
            pick = pick < 0 ? -1 : static_cast<int>(pool[static_cast<std::size_t>(pick)]);
        }
        return picks;
    };
    std::vector<std::size_t> all(candidates.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    if (!eachOnce || candidates.empty()) {
        return pickAmong(all);
    }
    const std::string path = paths::ShownPicturesFilePath();
    const uint64_t folderList = FolderListHash(folders);
    StoredRound round{folderList, LoadRound(path, folderList)};
    const std::unordered_set<uint64_t> shown(round.shown.begin(), round.shown.end());
    std::vector<std::size_t> unshown;
    // Counts distinct paths: a candidate listed twice is in `unshown` twice but is one picture
    // here, and must not pass for enough to fill two monitors.
    std::unordered_set<uint64_t> unshownPictures;
    for (const std::size_t i : all) {
        const uint64_t hash = StableHash64(candidates[i]);
        if (shown.count(hash) == 0) {
            unshown.push_back(i);
            unshownPictures.insert(hash);
        }
    }
    // With three monitors and two unshown pictures, the round restarts and all candidates are open
    // again. With fewer distinct candidates than monitors, this holds at every change.
    const bool newRound = unshownPictures.size() < monitors.size();
    std::vector<int> picks = pickAmong(newRound ? all : unshown);
    if (newRound) {
        round.shown.clear();
    }
    for (const int pick : picks) {
        if (pick >= 0) {
            round.shown.push_back(StableHash64(candidates[static_cast<std::size_t>(pick)]));
        }
    }
    // Two monitors may get the same picture, and a hash must be stored once; unique drops only
    // neighbouring equals, hence the sort first.
    std::sort(round.shown.begin(), round.shown.end());
    round.shown.erase(std::unique(round.shown.begin(), round.shown.end()), round.shown.end());
    if (!SaveRound(path, round)) {
        throw Exception("Unable to write to " + path);
    }
    return picks;
}

}  // namespace drivane
