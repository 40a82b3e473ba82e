/*
 * Draws positions until one holds a path other than the current image; lists of none or one are
 * settled without a draw.
 */
#include "library/RandomPick.h"

#include <algorithm>

namespace drivane {

int PickCandidate(const std::vector<std::string>& candidates, const std::string& current,
                  const std::function<int(int)>& draw) {
    const int count = static_cast<int>(candidates.size());
    if (count == 0) {
        return -1;
    }
    if (count == 1) {
        return 0;
    }
    // Without this check the loop below would never end for one picture listed twice that is also
    // current.
    if (std::all_of(candidates.begin(), candidates.end(),
                    [&](const std::string& c) { return c == current; })) {
        return 0;
    }
    int index = draw(count);
    while (candidates[static_cast<std::size_t>(index)] == current) {
        index = draw(count);
    }
    return index;
}

}  // namespace drivane
