/*
 * Feeds a path's extension to the header's table lookup.
 */
#include "platform/PictureKinds.h"

#include "platform/Paths.h"

namespace drivane {

PictureKind PictureKindOfPath(const std::string& path) {
    return PictureKindOfExtension(paths::Extension(path));
}

}  // namespace drivane
