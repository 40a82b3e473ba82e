#include "wallpaper/convert/HeifLibrary.h"

#include <string>

#include "wallpaper/convert/PictureFault.h"

#ifndef DRIVANE_HEIF_LINKED
#include <dlfcn.h>
#endif

namespace drivane::convert {

namespace {

#ifdef DRIVANE_HEIF_LINKED

const HeifLibrary* OpenHeif(std::string&) {
#define DRIVANE_HEIF_ADDRESS(name) .name = &::name,
    static const HeifLibrary linked{DRIVANE_HEIF_FUNCTIONS(DRIVANE_HEIF_ADDRESS)};
#undef DRIVANE_HEIF_ADDRESS
    return &linked;
}

#else

// The library's ABI name, the one its package installs.
constexpr const char* kHeifLibraryName = "libheif.so.1";

const HeifLibrary* OpenHeif(std::string& reason) {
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

#endif

}  // namespace

const HeifLibrary& Heif() {
    static std::string reason;
    static const HeifLibrary* const library = [] {
        const HeifLibrary* opened = OpenHeif(reason);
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
