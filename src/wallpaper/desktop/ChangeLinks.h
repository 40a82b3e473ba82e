#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace drivane {

// The per-change links that WallpaperRequest::ChangingPath makes beside the converted bitmap:
// "drivane-<number>.bmp", and for the further bitmaps of the same change (each monitor's own picture)
// "drivane-<number>-<part>.bmp". One number per change, so that the links a desktop shows together are
// kept or removed together.

// The name of part `part` of link number `number`; part 0 is the change's first link.
std::string ChangeLinkName(std::uint64_t number, std::uint64_t part = 0);
// The change's number in a link name; nothing for any other name.
std::optional<std::uint64_t> ChangeLinkNumber(std::string_view name);

// Removes every change link in `folder` but those of the highest-numbered change, which the desktop may
// still show: a change interrupted between making its links and removing the earlier ones leaves more.
void RemoveEarlierChangeLinks(const std::string& folder);

}  // namespace drivane
