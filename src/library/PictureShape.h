#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace drivane {

// A picture's size in pixels as it is shown: upright, after any turn its file asks for.
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// What reading a picture's header told.
struct SizeReading {
    // None when the header could not be read: the picture's shape is unknown.
    std::optional<PictureSize> size;
    // Whether the answer holds for as long as the file stays as it is. False when the file could not be
    // opened or read at all (it vanished, a permission, a failing disk), which may pass.
    bool lasting = true;
    // Why there is no size, for a report ("the file is damaged"); empty with a size.
    std::string reason;
};

// Which way a picture or a monitor is drawn out. Unknown: a picture whose header could not be read.
enum class Shape : uint8_t { Unknown, Landscape, Portrait, Square };

constexpr Shape ShapeOf(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) {
        return Shape::Unknown;
    }
    return width > height ? Shape::Landscape : width < height ? Shape::Portrait : Shape::Square;
}

constexpr Shape ShapeOf(const std::optional<PictureSize>& size) {
    return size ? ShapeOf(size->width, size->height) : Shape::Unknown;
}

// Whether a picture of one shape suits a monitor of the other: only landscape on portrait and portrait on
// landscape do not. A square, on either side, suits everything, and so does a picture of unknown shape:
// nothing says it would look wrong.
constexpr bool ShapesSuit(Shape monitor, Shape picture) {
    const bool crossed = (monitor == Shape::Landscape && picture == Shape::Portrait) ||
                         (monitor == Shape::Portrait && picture == Shape::Landscape);
    return !crossed;
}

}  // namespace drivane
