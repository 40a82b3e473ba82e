#pragma once

#include <string>

namespace drivane {

// On a first start, when there is no settings file at `current` yet, the settings an older Drivane kept at
// `old` are copied there (atomically, like every write); the old file stays where it is. Nothing happens
// when `old` is "" or missing, or `current` exists. A failed copy is not reported: the start goes on with
// the defaults and the next start tries again. Returns whether the settings were copied.
bool CarryOverOldSettings(const std::string& old, const std::string& current);

}  // namespace drivane
