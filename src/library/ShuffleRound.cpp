#include "library/ShuffleRound.h"

#include <algorithm>
#include <unordered_set>

namespace drivane {

uint64_t StableHash64(std::string_view text) {
    // FNV-1a over the bytes, then the finaliser of MurmurHash3 so that paths that differ only near their
    // end still spread over all 64 bits.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    return hash;
}

RoundPick PickInRound(const std::vector<std::string>& candidates, const std::string& current,
                      ShownPictures shown, const std::function<int(int)>& draw) {
    if (candidates.empty()) {
        return {-1, std::move(shown)};
    }
    // The first place of each distinct picture other than the current one, and of those the ones this round
    // has not shown yet.
    std::vector<int> others;
    std::vector<int> unshown;
    std::unordered_set<std::string_view> seen;
    int currentIndex = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& path = candidates[i];
        if (path == current) {
            if (currentIndex < 0) {
                currentIndex = static_cast<int>(i);
            }
            continue;
        }
        if (!seen.insert(path).second) {
            continue;
        }
        others.push_back(static_cast<int>(i));
        if (!std::binary_search(shown.begin(), shown.end(), StableHash64(path))) {
            unshown.push_back(static_cast<int>(i));
        }
    }
    const std::vector<int>* pool = &unshown;
    if (unshown.empty()) {
        shown.clear();  // every picture has had its turn: a new round
        pool = &others;
    }
    // Nothing but the current picture: it is applied again, as a plain random change does.
    const int index = pool->empty() ? currentIndex
                                    : (*pool)[static_cast<std::size_t>(draw(static_cast<int>(pool->size())))];
    const uint64_t hash = StableHash64(candidates[static_cast<std::size_t>(index)]);
    const auto at = std::lower_bound(shown.begin(), shown.end(), hash);
    if (at == shown.end() || *at != hash) {
        shown.insert(at, hash);
    }
    return {index, std::move(shown)};
}

}  // namespace drivane
