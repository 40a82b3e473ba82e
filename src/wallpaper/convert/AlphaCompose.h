#pragma once

#include <cstddef>
#include <cstdint>

namespace drivane::convert {

// x * alpha / 255, rounded to the nearest, without a division.
inline uint8_t ScaleByAlpha(unsigned x, unsigned alpha) {
    const unsigned t = x * alpha + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// A transparent picture is shown over black, the colour the desktop keeps behind a wallpaper: each BGRA
// pixel of `bgra` becomes its colour weighted by its alpha, in `bgr`. The two may not overlap.
inline void ComposeOverBlack(const uint8_t* bgra, uint8_t* bgr, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        const unsigned alpha = bgra[3];
        bgr[0] = ScaleByAlpha(bgra[0], alpha);
        bgr[1] = ScaleByAlpha(bgra[1], alpha);
        bgr[2] = ScaleByAlpha(bgra[2], alpha);
    }
}

}  // namespace drivane::convert
