#include "library/PictureSizeCache.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/FileIo.h"
#include "platform/FileWrites.h"

namespace drivane {

namespace {

// The file: this header, the entry count, the entries sorted by path, and a checksum of all before it.
// Each entry: the length its path shares with the one before and the rest of the path (so a folder of
// pictures costs little more than their names), then the file's size, its modification time, the change
// time less the modification time, and the picture's width and height, all as variable-length numbers
// (seven bits a byte, low bits first; the times zigzag-coded, since they may be negative).
constexpr std::string_view kSizeCacheMagic = "DrvSizes";
constexpr uint32_t kSizeCacheVersion = 1;
constexpr std::size_t kSizeCacheChecksumBytes = 8;

// FNV-1a: enough to tell a damaged or cut file, which is all the checksum is for.
uint64_t SizeCacheChecksum(std::string_view bytes) {
    uint64_t hash = 0xCBF29CE484222325;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3;
    }
    return hash;
}

void PutNumber(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

void PutSigned(std::string& out, int64_t value) {
    PutNumber(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

void PutFixed(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
}

// Reads the numbers back; any read past the end or overlong number makes it fail for good.
class SizeCacheReader {
public:
    explicit SizeCacheReader(std::string_view bytes) : rest_(bytes) {}

    bool failed() const { return failed_; }
    bool atEnd() const { return rest_.empty(); }

    uint64_t Number() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (rest_.empty()) {
                break;
            }
            const auto byte = static_cast<uint8_t>(rest_.front());
            rest_.remove_prefix(1);
            value |= uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        failed_ = true;
        return 0;
    }
    int64_t Signed() {
        const uint64_t zigzag = Number();
        return static_cast<int64_t>(zigzag >> 1) ^ -static_cast<int64_t>(zigzag & 1);
    }
    uint64_t Fixed(int bytes) {
        const std::string_view taken = Take(static_cast<std::size_t>(bytes));
        uint64_t value = 0;
        for (std::size_t i = 0; i < taken.size(); ++i) {
            value |= uint64_t{static_cast<uint8_t>(taken[i])} << (8 * i);
        }
        return value;
    }
    std::string_view Take(std::size_t length) {
        if (failed_ || length > rest_.size()) {
            failed_ = true;
            return {};
        }
        const std::string_view taken = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return taken;
    }

private:
    std::string_view rest_;
    bool failed_ = false;
};

bool SameFileState(const fileio::FileStatus& status, uint64_t size, int64_t modified, int64_t statusChanged) {
    return status.size == size && status.modified == modified && status.changed == statusChanged;
}

}  // namespace

PictureSizeCache::PictureSizeCache(Reader reader) : reader_(std::move(reader)) {}

bool PictureSizeCache::Load(const std::string& file) {
    entries_.clear();
    changed_ = false;
    std::string bytes;
    if (!ReadWholeFile(file, bytes) || bytes.size() < kSizeCacheMagic.size() + kSizeCacheChecksumBytes ||
        !std::string_view(bytes).starts_with(kSizeCacheMagic)) {
        return false;
    }
    const std::string_view body(bytes.data(), bytes.size() - kSizeCacheChecksumBytes);
    SizeCacheReader checksum(std::string_view(bytes).substr(body.size()));
    if (checksum.Fixed(kSizeCacheChecksumBytes) != SizeCacheChecksum(body)) {
        return false;
    }
    SizeCacheReader in(body.substr(kSizeCacheMagic.size()));
    if (in.Fixed(4) != kSizeCacheVersion) {
        return false;
    }
    const uint64_t count = in.Number();
    // Each entry takes at least seven bytes: a count past that is damage, not a reason to allocate.
    if (in.failed() || count > body.size() / 7) {
        return false;
    }
    entries_.reserve(static_cast<std::size_t>(count));
    std::string path;
    for (uint64_t i = 0; i < count && !in.failed(); ++i) {
        const uint64_t shared = in.Number();
        const std::string_view rest = in.Take(static_cast<std::size_t>(in.Number()));
        if (shared > path.size()) {
            break;
        }
        std::string next = path.substr(0, static_cast<std::size_t>(shared));
        next += rest;
        // Sorted and unique, as Save writes them.
        if (i > 0 && next <= path) {
            break;
        }
        path = std::move(next);
        Entry entry;
        entry.fileSize = in.Number();
        entry.modified = in.Signed();
        entry.statusChanged = entry.modified + in.Signed();
        const uint64_t width = in.Number();
        const uint64_t height = in.Number();
        if (width > UINT32_MAX || height > UINT32_MAX || (width == 0) != (height == 0)) {
            break;
        }
        entry.width = static_cast<uint32_t>(width);
        entry.height = static_cast<uint32_t>(height);
        entries_.emplace(path, entry);
    }
    if (in.failed() || entries_.size() != count || !in.atEnd()) {
        entries_.clear();
        return false;
    }
    return true;
}

bool PictureSizeCache::Save(const std::string& file) {
    if (!changed_) {
        return true;
    }
    std::vector<const std::pair<const std::string, Entry>*> sorted;
    sorted.reserve(entries_.size());
    for (const auto& item : entries_) {
        sorted.push_back(&item);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

    std::string out(kSizeCacheMagic);
    PutFixed(out, kSizeCacheVersion, 4);
    PutNumber(out, sorted.size());
    std::string_view previous;
    for (const auto* item : sorted) {
        const std::string& path = item->first;
        const Entry& entry = item->second;
        const auto shared = static_cast<std::size_t>(
            std::mismatch(path.begin(),
                          path.begin() + static_cast<std::ptrdiff_t>(std::min(path.size(), previous.size())),
                          previous.begin())
                .first -
            path.begin());
        PutNumber(out, shared);
        PutNumber(out, path.size() - shared);
        out.append(path, shared);
        PutNumber(out, entry.fileSize);
        PutSigned(out, entry.modified);
        PutSigned(out, entry.statusChanged - entry.modified);
        PutNumber(out, entry.width);
        PutNumber(out, entry.height);
        previous = path;
    }
    PutFixed(out, SizeCacheChecksum(out), kSizeCacheChecksumBytes);
    // A cache can be made again: no flush to the disk for it.
    const bool written = ReplaceFileAtomically(
        file, [&](int fd) { return WriteAllAt(fd, out.data(), out.size(), 0); }, Durability::WrittenBack);
    changed_ = changed_ && !written;
    return written;
}

std::optional<PictureSize> PictureSizeCache::SizeOf(const std::string& path) {
    const std::optional<fileio::EntryStatus> found = fileio::StatusOfEntry(path);
    const auto known = entries_.find(path);
    if (!found || found->status.type != fileio::FileType::Regular) {
        if (known != entries_.end()) {
            entries_.erase(known);
            changed_ = true;
        }
        return std::nullopt;
    }
    const fileio::FileStatus& status = found->status;
    if (known != entries_.end() &&
        SameFileState(status, known->second.fileSize, known->second.modified, known->second.statusChanged)) {
        if (known->second.width == 0) {
            return std::nullopt;
        }
        return PictureSize{known->second.width, known->second.height};
    }
    const SizeReading reading = reader_(path);
    if (reading.lasting) {
        Entry& entry = entries_[path];
        entry = Entry{status.size, status.modified, status.changed, reading.size ? reading.size->width : 0,
                      reading.size ? reading.size->height : 0};
        changed_ = true;
    } else if (known != entries_.end()) {
        entries_.erase(known);
        changed_ = true;
    }
    return reading.size;
}

void PictureSizeCache::KeepOnly(const std::vector<std::string>& paths) {
    const std::unordered_set<std::string_view> wanted(paths.begin(), paths.end());
    const std::size_t before = entries_.size();
    std::erase_if(entries_, [&](const auto& item) { return wanted.count(item.first) == 0; });
    changed_ = changed_ || entries_.size() != before;
}

}  // namespace drivane
