#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace drivane {

// A stable 64-bit hash of a text, the same on every system and in every run: pictures are remembered by the
// hash of their path, so that a round over 100,000 pictures stays small on disk.
uint64_t StableHash64(std::string_view text);

// The pictures shown in the current round, as the sorted, distinct hashes of their paths.
using ShownPictures = std::vector<uint64_t>;

struct RoundPick {
    // The candidate to apply, or -1 when there is none.
    int index = -1;
    // The round with that candidate counted as shown.
    ShownPictures shown;
};

// "Every picture once before repeating": a random candidate among those not shown in this round, never the
// current image while another one is left. When none is left the round is over and a new one starts with a
// picture other than the current one, which the previous round has just shown. A candidate listed twice
// (a folder listed twice) is one picture; `shown` may name pictures that are no longer candidates, which
// count for nothing and go when the round ends. With one candidate that one is taken, even when current.
// `draw(n)` gives 0 to n - 1.
RoundPick PickInRound(const std::vector<std::string>& candidates, const std::string& current,
                      ShownPictures shown, const std::function<int(int)>& draw);

}  // namespace drivane
