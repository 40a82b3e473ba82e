#pragma once

#include <string>

namespace drivane::convert {

class InputFile;

// Each reads the picture from `input` and writes the BMP at `target`, throwing PictureFault on failure.
void ConvertJpeg(InputFile& input, const std::string& target);
void ConvertGif(InputFile& input, const std::string& target);
void ConvertBmp(InputFile& input, const std::string& target);

}  // namespace drivane::convert
