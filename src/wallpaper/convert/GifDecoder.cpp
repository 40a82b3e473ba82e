#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "wallpaper/convert/BmpWriter.h"
#include "wallpaper/convert/Decoders.h"
#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// giflib pulls its bytes through this; it treats a short count as a read failure.
int ReadFromInput(GifFileType* gif, GifByteType* data, int length) {
    auto* input = static_cast<InputFile*>(gif->UserData);
    return static_cast<int>(input->Read(data, static_cast<std::size_t>(length)));
}

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// giflib reports every short read as D_GIF_ERR_READ_FAILED (and some bad data too), so whether the file
// simply ended is taken from the input itself.
[[noreturn]] void ThrowFor(int error, const InputFile& input) {
    if (input.error() != 0) {
        ThrowReadFailed(input.error());
    }
    if (input.exhausted()) {
        ThrowIncomplete();
    }
    switch (error) {
        case D_GIF_ERR_NOT_GIF_FILE:
            ThrowWrongType("GIF");
        case D_GIF_ERR_NOT_ENOUGH_MEM:
            ThrowTooLarge();
        default:
            ThrowDamaged();
    }
}

// Packed blue | green << 8 | red << 16; the top byte marks an index outside the colour map.
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kOutsideMap = 0xFF000000;

using ColourTable = std::array<uint32_t, 256>;

ColourTable MakeColourTable(const ColorMapObject& map, int transparent) {
    ColourTable table;
    table.fill(kOutsideMap);
    const int count = std::min(map.ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& colour = map.Colors[i];
        table[static_cast<std::size_t>(i)] =
            uint32_t{colour.Blue} | uint32_t{colour.Green} << 8 | uint32_t{colour.Red} << 16;
    }
    // Transparent pixels show the white background, whether or not the index is inside the map.
    if (transparent >= 0 && transparent < 256) {
        table[static_cast<std::size_t>(transparent)] = kWhite;
    }
    return table;
}

// Skips extensions up to the first image descriptor, returning the transparent index of the first Graphics
// Control Extension on the way (NO_TRANSPARENT_COLOR when there is none).
int ReadUpToFirstFrame(GifFileType* gif, const InputFile& input) {
    int transparent = NO_TRANSPARENT_COLOR;
    bool sawControl = false;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            ThrowFor(gif->Error, input);
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            return transparent;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            ThrowDamaged();  // a GIF without a single picture
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            ThrowFor(gif->Error, input);
        }
        if (code == GRAPHICS_EXT_FUNC_CODE && !sawControl && block != nullptr) {
            sawControl = true;
            GraphicsControlBlock control{};
            // block[0] is the sub-block's length; a control block of another length says nothing.
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                transparent = control.TransparentColor;
            }
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                ThrowFor(gif->Error, input);
            }
        }
    }
}

// Composes screen rows: white where the frame does not reach, the frame's colours where it does.
class RowPainter {
public:
    RowPainter(BmpOutput& out, uint32_t screenWidth, uint32_t left, uint32_t visibleWidth,
               const ColourTable& colours)
        : out_(out), screenWidth_(screenWidth), left_(left), visibleWidth_(visibleWidth), colours_(colours) {}

    void White(uint32_t y) { std::memset(out_.Row(y), 0xFF, std::size_t{screenWidth_} * 3); }

    void Frame(uint32_t y, const GifPixelType* line) {
        uint8_t* row = out_.Row(y);
        std::memset(row, 0xFF, std::size_t{left_} * 3);
        uint8_t* pixel = row + std::size_t{left_} * 3;
        uint32_t outside = 0;
        for (uint32_t x = 0; x < visibleWidth_; ++x, pixel += 3) {
            const uint32_t colour = colours_[line[x]];
            outside |= colour;
            pixel[0] = static_cast<uint8_t>(colour);
            pixel[1] = static_cast<uint8_t>(colour >> 8);
            pixel[2] = static_cast<uint8_t>(colour >> 16);
        }
        if ((outside & kOutsideMap) != 0) {
            ThrowDamaged();  // an index past the end of the colour map
        }
        const uint32_t right = left_ + visibleWidth_;
        std::memset(pixel, 0xFF, std::size_t{screenWidth_ - right} * 3);
    }

private:
    BmpOutput& out_;
    uint32_t screenWidth_;
    uint32_t left_;
    uint32_t visibleWidth_;
    const ColourTable& colours_;
};

}  // namespace

void ConvertGif(InputFile& input, const OutputFile& target) {
    input.Seek(0);
    int error = 0;
    GifHandle gif(DGifOpen(&input, ReadFromInput, &error));
    if (!gif) {
        ThrowFor(error, input);
    }
    const int transparent = ReadUpToFirstFrame(gif.get(), input);
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        ThrowFor(gif->Error, input);
    }
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr) {
        ThrowDamaged();  // no colour map for the frame
    }
    const auto left = static_cast<uint32_t>(frame.Left);
    const auto top = static_cast<uint32_t>(frame.Top);
    const auto frameWidth = static_cast<uint32_t>(frame.Width);
    const auto frameHeight = static_cast<uint32_t>(frame.Height);
    // A logical screen of size zero is taken to be just large enough for the frame.
    const uint32_t width = gif->SWidth > 0 ? static_cast<uint32_t>(gif->SWidth) : left + frameWidth;
    const uint32_t height = gif->SHeight > 0 ? static_cast<uint32_t>(gif->SHeight) : top + frameHeight;
    const BmpLayout layout = BmpLayout::Rgb24(width, height);
    CheckBmpLayout(layout);
    // The frame is decoded whole even where it is clipped, so it gets the same limits as a picture.
    CheckBmpLayout(BmpLayout::Rgb24(frameWidth, frameHeight));

    const ColourTable colours = MakeColourTable(*map, transparent);
    const uint32_t visibleWidth = left < width ? std::min(frameWidth, width - left) : 0;
    const uint32_t frameEnd = top < height ? std::min(top + frameHeight, height) : height;
    const uint32_t frameStart = std::min(top, height);
    const uint32_t visibleRows = frameEnd - frameStart;

    BmpOutput out(target, layout);
    RowPainter painter(out, width, std::min(left, width), visibleWidth, colours);
    for (uint32_t y = 0; y < frameStart; ++y) {
        painter.White(y);
    }
    std::vector<GifPixelType> line(frameWidth);
    // Interlaced frames store rows 0, 8, 16... then 4, 12... then 2, 6... then 1, 3, 5...; giflib hands
    // them over in that file order, so each goes to its own row here.
    static constexpr uint32_t kStart[] = {0, 4, 2, 1};
    static constexpr uint32_t kStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    uint32_t rowsDone = 0;
    for (int pass = 0; pass < passes && rowsDone < visibleRows; ++pass) {
        const uint32_t start = frame.Interlace ? kStart[pass] : 0;
        const uint32_t step = frame.Interlace ? kStep[pass] : 1;
        for (uint32_t fy = start; fy < frameHeight && rowsDone < visibleRows; fy += step) {
            if (DGifGetLine(gif.get(), line.data(), static_cast<int>(frameWidth)) == GIF_ERROR) {
                ThrowFor(gif->Error, input);
            }
            if (top + fy < height) {
                painter.Frame(top + fy, line.data());
                ++rowsDone;
            }
        }
    }
    for (uint32_t y = frameEnd; y < height; ++y) {
        painter.White(y);
    }
    out.Finish();
}

}  // namespace drivane::convert
