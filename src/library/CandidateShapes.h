#pragma once

#include <string>
#include <vector>

#include "library/PictureShape.h"
#include "library/PictureSizeCache.h"

namespace drivane {

// The shapes of one change's candidates, as PickForMonitors asks for them. A change usually asks a handful
// (the pictures it draws), and reading those headers is quicker than loading the size cache; once it asks
// many (a monitor whose suitable pictures are few, when every shape is asked), the cache is loaded and
// answers from then on, and Finish saves what it learnt.
//
// Measured on 100,000 small pictures, warm: a header read costs some 12 us, a look-up in the cache some 4 us
// (most of it the stat that checks the entry), loading the cache file 0.2 us an entry.
class CandidateShapes {
public:
    // Headers read directly before the cache is loaded.
    static constexpr int kDirectReads = 64;

    CandidateShapes(PictureSizeCache::Reader reader, std::string cacheFile);

    Shape Of(const std::string& path);

    // Saves the cache when it was used, keeping only the pictures among `candidates` (the change's scan).
    // Returns false when it could not be saved.
    bool Finish(const std::vector<std::string>& candidates);

private:
    PictureSizeCache::Reader reader_;
    std::string cacheFile_;
    PictureSizeCache cache_;
    int directReads_ = 0;
    bool cacheLoaded_ = false;
};

}  // namespace drivane
