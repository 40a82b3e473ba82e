#pragma once

#include <string>

namespace drivane::convert {

class InputFile;
class RowSink;

// Where the BMP goes: an empty file open for writing (or -1 for none: the rows go to the sink alone), and
// its name for messages; and who else takes its rows, when anyone does.
struct OutputFile {
    int fd;
    const std::string& name;
    RowSink* sink = nullptr;
};

// Each reads the picture from `input` and writes the BMP into `target`, throwing PictureFault on failure.
void ConvertJpeg(InputFile& input, const OutputFile& target);
void ConvertGif(InputFile& input, const OutputFile& target);
void ConvertBmp(InputFile& input, const OutputFile& target);
// HEIC, HEIF and AVIF alike.
void ConvertHeif(InputFile& input, const OutputFile& target);

}  // namespace drivane::convert
