#include <dlfcn.h>

#include <string>

#include "wallpaper/convert/HeifLibrary.h"

namespace drivane::convert {

namespace {

// The library's ABI name, the one its package installs.
constexpr const char* kHeifLibraryName = "libheif.so.1";

}  // namespace

const HeifLibrary* OpenHeifLibrary(std::string& reason) {
    // Kept open for the rest of the run: libheif registers its codecs once, in heif_init.
    void* handle = dlopen(kHeifLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : kHeifLibraryName;
        return nullptr;
    }
    static HeifLibrary functions;
    bool complete = true;
#define DRIVANE_HEIF_LOOKUP(name)                                                      \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, #name)); \
    if (functions.name == nullptr) {                                                   \
        reason = std::string(kHeifLibraryName) + " has no " #name;                     \
        complete = false;                                                              \
    }
    DRIVANE_HEIF_FUNCTIONS(DRIVANE_HEIF_LOOKUP)
#undef DRIVANE_HEIF_LOOKUP
    return complete ? &functions : nullptr;
}

}  // namespace drivane::convert
