#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/MonitorPick.h"

namespace drivane {

// An entry of the directory list: its path as listed, and whether its subfolders are searched too.
struct ListedFolder {
    std::string path;
    bool withSubfolders = false;
};

// What makes one collection of pictures: the folders with their subfolder marks, in any order. A round of
// "every picture once" belongs to one collection; another one starts a new round.
uint64_t FolderListHash(std::vector<ListedFolder> folders);

// The candidate a random change applies, or -1 when there is none; the window's change and the command
// line's both come here. Without `eachOnce` the uniform pick (RandomPick.h), which touches no file. With it,
// a pick of the round kept in paths::ShownPicturesFilePath() for `folders` (ShuffleRound.h), and the round
// with the pick is saved before this returns, so a picture that then fails to apply still counts as shown
// and cannot stall the round. Throws "Unable to write to <path>" when the round cannot be saved; nothing is
// applied then. `draw(n)` gives 0 to n - 1.
int PickForChange(const std::vector<std::string>& candidates, const std::string& current,
                  const std::vector<ListedFolder>& folders, bool eachOnce,
                  const std::function<int(int)>& draw);

// A picture for each of `monitors` (PickForMonitors: their current pictures and shapes count), as indexes in
// the monitors' order, all -1 without candidates. With `eachOnce` the pictures come from those not shown
// in the round, as long as they are enough for every monitor; when they are not, the round ends and a new
// one starts with this change's pictures. Every picture picked counts as shown, and the round is saved
// before this returns, as PickForChange does (and throws as it does).
std::vector<int> PickForMonitorsChange(const std::vector<std::string>& candidates,
                                       const std::vector<MonitorToFill>& monitors,
                                       const std::vector<ListedFolder>& folders, bool eachOnce,
                                       const std::function<Shape(const std::string&)>& shapeOf,
                                       const std::function<int(int)>& draw);

}  // namespace drivane
