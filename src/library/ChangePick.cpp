#include "library/ChangePick.h"

#include <algorithm>
#include <tuple>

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

}  // namespace drivane
