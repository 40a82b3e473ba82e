/*
 * Answers shape requests from the picture headers at first, then switches for good to the size
 * cache.
 */
#include "library/CandidateShapes.h"

#include <utility>

namespace drivane {

// reader_ must be copied before cache_ takes the parameter by move; the members' declaration order
// ensures it.
CandidateShapes::CandidateShapes(PictureSizeCache::Reader reader, std::string cacheFile)
    : reader_(reader), cacheFile_(std::move(cacheFile)), cache_(std::move(reader)) {}

Shape CandidateShapes::Of(const std::string& path) {
    if (!cacheLoaded_ && directReads_ < kDirectReads) {
        ++directReads_;
        return ShapeOf(reader_(path).size);
    }
    if (!cacheLoaded_) {
        cache_.Load(cacheFile_);  // a missing or damaged file leaves it empty, to be filled now
        cacheLoaded_ = true;
    }
    return ShapeOf(cache_.SizeOf(path));
}

bool CandidateShapes::Finish(const std::vector<std::string>& candidates) {
    if (!cacheLoaded_) {
        // The cache was not loaded, so saving now would replace the file's entries with an empty
        // set.
        return true;
    }
    cache_.KeepOnly(candidates);
    return cache_.Save(cacheFile_);
}

}  // namespace drivane
