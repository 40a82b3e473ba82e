#include "wallpaper/convert/HeifLibrary.h"

#include <string>

#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

const HeifLibrary& Heif() {
    static std::string reason;
    static const HeifLibrary* const library = [] {
        const HeifLibrary* opened = OpenHeifLibrary(reason);
        if (opened != nullptr) {
            // Registers libheif's decoders once for the process; they stay until it ends.
            opened->heif_init(nullptr);
        }
        return opened;
    }();
    if (library == nullptr) {
        ThrowUnsupported("HEIF pictures (" + reason + ")");
    }
    return *library;
}

}  // namespace drivane::convert
