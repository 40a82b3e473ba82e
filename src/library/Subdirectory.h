#pragma once

#include <string_view>

namespace drivane {

// Whether Path lies below Parent: Parent is a shorter prefix of Path, compared with ASCII letter case
// ignored, and the prefix ends at a separator, either Parent's own (a root) or the character of Path right
// after it. So /home/a/Pics/Cats lies below /home/a/Pics and every directory lies below "/", but
// /home/a/Pics2 does not lie below /home/a/Pics.
bool IsSubdirectoryOf(std::string_view path, std::string_view parent);

}  // namespace drivane
