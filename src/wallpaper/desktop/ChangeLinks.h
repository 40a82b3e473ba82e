#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace drivane {

// The per-change links "drivane-<number>.bmp" that WallpaperRequest::ChangingPath makes beside the
// converted bitmap.

// The name of link number `number`.
std::string ChangeLinkName(std::uint64_t number);
// The number in a link name; nothing for any other name.
std::optional<std::uint64_t> ChangeLinkNumber(std::string_view name);

// Removes every change link in `folder` but the highest-numbered one, which the desktop may still show: a
// change interrupted between making its link and removing the earlier ones leaves more than one.
void RemoveEarlierChangeLinks(const std::string& folder);

}  // namespace drivane
