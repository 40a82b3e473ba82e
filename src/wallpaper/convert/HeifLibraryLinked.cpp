#include <string>

#include "wallpaper/convert/HeifLibrary.h"

namespace drivane::convert {

// The Windows build links libheif statically: its own functions, always there.
const HeifLibrary* OpenHeifLibrary(std::string&) {
#define DRIVANE_HEIF_ADDRESS(name) .name = &::name,
    static const HeifLibrary linked{DRIVANE_HEIF_FUNCTIONS(DRIVANE_HEIF_ADDRESS)};
#undef DRIVANE_HEIF_ADDRESS
    return &linked;
}

}  // namespace drivane::convert
