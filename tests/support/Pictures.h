#pragma once

#include <QColor>
#include <string>

namespace drivane::test {

// Writes a flat picture of the given size; the format follows the extension (.bmp, .jpg, .gif, any case).
// Folders are created as needed. Returns false when it cannot be written.
bool WritePicture(const std::string& path, int width, int height, QColor colour);

}  // namespace drivane::test
