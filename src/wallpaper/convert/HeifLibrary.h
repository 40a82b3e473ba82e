#pragma once

#include <libheif/heif.h>

#include <string>

namespace drivane::convert {

// The libheif functions the HEIF decoder calls.
#define DRIVANE_HEIF_FUNCTIONS(X)                \
    X(heif_init)                                 \
    X(heif_context_alloc)                        \
    X(heif_context_free)                         \
    X(heif_context_set_maximum_image_size_limit) \
    X(heif_context_read_from_reader)             \
    X(heif_context_get_primary_image_handle)     \
    X(heif_image_handle_release)                 \
    X(heif_image_handle_get_width)               \
    X(heif_image_handle_get_height)              \
    X(heif_image_handle_get_ispe_width)          \
    X(heif_image_handle_get_ispe_height)         \
    X(heif_image_handle_get_luma_bits_per_pixel) \
    X(heif_image_handle_has_alpha_channel)       \
    X(heif_decode_image)                         \
    X(heif_image_release)                        \
    X(heif_image_get_plane_readonly)             \
    X(heif_image_get_width)                      \
    X(heif_image_get_height)                     \
    X(heif_image_get_bits_per_pixel_range)       \
    X(heif_image_is_premultiplied_alpha)

#define DRIVANE_HEIF_MEMBER(name) decltype(&::name) name = nullptr;
struct HeifLibrary {
    DRIVANE_HEIF_FUNCTIONS(DRIVANE_HEIF_MEMBER)
};
#undef DRIVANE_HEIF_MEMBER

// libheif with the codecs it links (x265, aom, dav1d, libde265: several megabytes to map and relocate) is
// opened at the first HEIF picture rather than at start, so that a Drivane waiting in the tray, or changing
// among other pictures, never loads it. Throws the picture fault "HEIF pictures (<reason>) are not
// supported" when the library cannot be opened.
const HeifLibrary& Heif();

// The system's part, called once: the functions, or null with `reason` set. Linux opens libheif.so.1
// (HeifLibraryDlopen.cpp); the Windows build links libheif and gives its own (HeifLibraryLinked.cpp).
const HeifLibrary* OpenHeifLibrary(std::string& reason);

}  // namespace drivane::convert
