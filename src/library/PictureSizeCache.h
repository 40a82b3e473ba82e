#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/PictureShape.h"

namespace drivane {

// The sizes of pictures read before, by path, so that a change need not read the headers of every picture
// again. Each entry keeps the file's size and its modification and change times as they were when it was
// read, and counts only while the file still has them: the file always wins over the cache. Pictures whose
// header could not be read are kept too (as of unknown shape), so a damaged file is not read at every change.
//
// The entries live in a file of their own (paths::PictureSizeCachePath), loaded for a change and saved after
// it; some 40 bytes a picture. It is only a cache: a missing or damaged file is ignored and written anew.
class PictureSizeCache {
public:
    // Reads a picture's size from its header; called for the pictures the cache cannot answer for.
    using Reader = std::function<SizeReading(const std::string& path)>;

    explicit PictureSizeCache(Reader reader);

    // Takes the entries saved in `file`, in place of any held. A file that is missing, damaged, cut short or
    // of another version gives none; returns whether its entries were taken.
    bool Load(const std::string& file);
    // Writes the entries to `file`, replacing it atomically (folders are made as needed), when they changed
    // since the last Load or Save. Returns false when it cannot be written.
    bool Save(const std::string& file);

    // The upright size of the picture at `path`, none when its shape is unknown. Answered from the entry when
    // the file's size and times still match it; otherwise the header is read now and the answer kept, unless
    // it may pass (the file could not be opened or read). A path that no longer names a file loses its entry.
    std::optional<PictureSize> SizeOf(const std::string& path);

    // Forgets the pictures that are not among `paths` (those a scan found), so that the file does not keep
    // pictures long gone.
    void KeepOnly(const std::vector<std::string>& paths);

    std::size_t size() const { return entries_.size(); }
    // Whether the entries differ from those last loaded or saved.
    bool changed() const { return changed_; }

private:
    struct Entry {
        uint64_t fileSize = 0;
        int64_t modified = 0;
        int64_t statusChanged = 0;
        uint32_t width = 0;  // 0 by 0: the shape is unknown
        uint32_t height = 0;
    };

    Reader reader_;
    std::unordered_map<std::string, Entry> entries_;
    bool changed_ = false;
};

}  // namespace drivane
