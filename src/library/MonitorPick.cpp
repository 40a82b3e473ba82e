#include "library/MonitorPick.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace drivane {

namespace {

// Draws for one monitor before every candidate's shape is asked: at least this many, and one for every
// 64 candidates, so a monitor's draws cost at most a sixty-fourth of asking every shape. With half the
// candidates suitable and free, all of them missing happens once in 2^24 changes; with one suitable in a
// hundred, among 100,000, once in some 7 million; only rarer suitable pictures make most changes ask every
// shape.
constexpr std::size_t kLeastDraws = 24;
constexpr std::size_t kCandidatesPerDraw = 64;

class MonitorPicker {
public:
    MonitorPicker(const std::vector<MonitorToFill>& monitors, const std::vector<std::string>& candidates,
                  const std::function<Shape(std::size_t)>& shapeOf, const std::function<int(int)>& draw)
        : monitors_(monitors),
          candidates_(candidates),
          shapeOf_(shapeOf),
          draw_(draw),
          shapes_(candidates.size()),
          picks_(monitors.size(), -1) {}

    std::vector<int> Pick() {
        if (candidates_.empty()) {
            return picks_;
        }
        bool allPicked = true;
        for (std::size_t m = 0; m < monitors_.size(); ++m) {
            allPicked = DrawFor(m) && allPicked;
        }
        if (!allPicked) {
            SettleTheRest();
        }
        return picks_;
    }

private:
    Shape ShapeAt(std::size_t i) {
        if (!shapes_[i]) {
            shapes_[i] = shapeOf_(i);
        }
        return *shapes_[i];
    }

    bool Suits(std::size_t m, std::size_t i) {
        return ShapesSuit(ShapeOf(monitors_[m].width, monitors_[m].height), ShapeAt(i));
    }

    bool Taken(std::size_t i) const { return taken_.count(candidates_[i]) > 0; }

    // The quick way, while draws hit: a random candidate that follows all three rules.
    bool DrawFor(std::size_t m) {
        const int count = static_cast<int>(candidates_.size());
        const std::size_t draws = std::max(kLeastDraws, candidates_.size() / kCandidatesPerDraw);
        for (std::size_t attempt = 0; attempt < draws; ++attempt) {
            const auto i = static_cast<std::size_t>(draw_(count));
            if (candidates_[i] != monitors_[m].current && !Taken(i) && Suits(m, i)) {
                picks_[m] = static_cast<int>(i);
                taken_.insert(candidates_[i]);
                return true;
            }
        }
        return false;
    }

    void Shuffle(std::vector<std::size_t>& items) {
        for (std::size_t k = items.size(); k > 1; --k) {
            std::swap(items[k - 1], items[static_cast<std::size_t>(draw_(static_cast<int>(k)))]);
        }
    }

    // Every shape asked: each monitor's suitable candidates (all of them when none suits), and among those
    // the ones that are not its current picture, in random order.
    void ListOptions() {
        suitable_.resize(monitors_.size());
        options_.resize(monitors_.size());
        for (std::size_t m = 0; m < monitors_.size(); ++m) {
            for (std::size_t i = 0; i < candidates_.size(); ++i) {
                if (Suits(m, i)) {
                    suitable_[m].push_back(i);
                }
            }
            if (suitable_[m].empty()) {
                for (std::size_t i = 0; i < candidates_.size(); ++i) {
                    suitable_[m].push_back(i);
                }
            }
            for (const std::size_t i : suitable_[m]) {
                if (candidates_[i] != monitors_[m].current) {
                    options_[m].push_back(i);
                }
            }
            Shuffle(options_[m]);
        }
    }

    // Gives monitor `m` an option whose picture no other monitor has, moving the monitor that has it on to
    // another of its options when that one can move (an augmenting path, as in Kuhn's matching).
    bool Reroute(std::size_t m, std::unordered_set<std::string_view>& visited) {
        for (const std::size_t i : options_[m]) {
            const std::string_view picture = candidates_[i];
            if (!visited.insert(picture).second) {
                continue;
            }
            const auto owner = owners_.find(picture);
            if (owner == owners_.end() || Reroute(owner->second, visited)) {
                owners_[picture] = m;
                picks_[m] = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }

    // The slow way, for the monitors the draws left without a picture: the picks so far stay where they can,
    // a monitor that only its current picture suits keeps it, every other monitor that can be given a
    // picture of its own gets one, and the rest share.
    void SettleTheRest() {
        ListOptions();
        for (std::size_t m = 0; m < monitors_.size(); ++m) {
            if (picks_[m] >= 0) {
                owners_[candidates_[static_cast<std::size_t>(picks_[m])]] = m;
            }
        }
        for (std::size_t m = 0; m < monitors_.size(); ++m) {
            if (picks_[m] < 0 && options_[m].empty()) {
                KeepCurrent(m);
            }
        }
        std::vector<std::size_t> sharing;
        for (std::size_t m = 0; m < monitors_.size(); ++m) {
            if (picks_[m] < 0 && !TakeFreeOption(m)) {
                std::unordered_set<std::string_view> visited;
                if (!Reroute(m, visited)) {
                    sharing.push_back(m);
                }
            }
        }
        for (const std::size_t m : sharing) {
            const std::vector<std::size_t>& options = options_[m];
            picks_[m] =
                static_cast<int>(options[static_cast<std::size_t>(draw_(static_cast<int>(options.size())))]);
        }
    }

    // Only the current picture suits monitor `m`: it stays, and a monitor that drew it moves on if it can.
    void KeepCurrent(std::size_t m) {
        const std::size_t i = suitable_[m].front();
        picks_[m] = static_cast<int>(i);
        const std::string_view picture = candidates_[i];
        const auto owner = owners_.find(picture);
        if (owner != owners_.end()) {
            std::unordered_set<std::string_view> visited = {picture};
            if (!Reroute(owner->second, visited)) {
                return;  // they share it
            }
        }
        owners_[picture] = m;
    }

    // A random option of monitor `m` that no other monitor has, when there is one: a uniform draw among them.
    bool TakeFreeOption(std::size_t m) {
        for (const std::size_t i : options_[m]) {
            if (owners_.count(candidates_[i]) == 0) {
                owners_[candidates_[i]] = m;
                picks_[m] = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }

    const std::vector<MonitorToFill>& monitors_;
    const std::vector<std::string>& candidates_;
    const std::function<Shape(std::size_t)>& shapeOf_;
    const std::function<int(int)>& draw_;
    std::vector<std::optional<Shape>> shapes_;
    std::vector<int> picks_;
    std::unordered_set<std::string_view> taken_;
    std::vector<std::vector<std::size_t>> suitable_;
    std::vector<std::vector<std::size_t>> options_;
    std::unordered_map<std::string_view, std::size_t> owners_;
};

}  // namespace

std::vector<int> PickForMonitors(const std::vector<MonitorToFill>& monitors,
                                 const std::vector<std::string>& candidates,
                                 const std::function<Shape(std::size_t)>& shapeOf,
                                 const std::function<int(int)>& draw) {
    return MonitorPicker(monitors, candidates, shapeOf, draw).Pick();
}

}  // namespace drivane
