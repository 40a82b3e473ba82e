#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/ShuffleRound.h"

namespace drivane {

// The round of "every picture once" kept between changes and runs, for the folder list it was made for.
struct StoredRound {
    uint64_t folderList = 0;
    ShownPictures shown;
};

// The file's bytes: a header (a signature, the format's version, the number of pictures and the folder
// list's hash), the sorted hashes of the shown pictures, 8 bytes each, little-endian, and a checksum of all
// that: 32 bytes and 8 per picture, under a megabyte for 100,000 pictures.
std::string EncodeRound(const StoredRound& round);
// nullopt for anything but a complete file as EncodeRound writes it: cut short, too long, another
// signature or version, hashes out of order, a checksum that does not match.
std::optional<StoredRound> DecodeRound(std::string_view bytes);

// The pictures that the file at `path` records as shown for this folder list. Never trusted: a missing,
// unreadable, damaged or oversized file, or one made for another folder list, gives an empty round (a new
// round starts), silently.
ShownPictures LoadRound(const std::string& path, uint64_t folderList);
// Replaces the file atomically; false when it cannot be written.
bool SaveRound(const std::string& path, const StoredRound& round);

}  // namespace drivane
