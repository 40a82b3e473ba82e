#include "wallpaper/convert/BmpWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/FileIo.h"
#include "wallpaper/convert/Decoders.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFu;  // bfSize is a DWORD
// Rows are gathered until about this many bytes go out in one pwrite.
constexpr uint64_t kBatchBytes = 512 * 1024;

uint64_t HeaderSize(const BmpLayout& layout) {
    return kFileHeaderSize + kInfoHeaderSize + (layout.bitfields ? 12 : 0) + layout.palette.size();
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void WriteAll(int fd, const std::string& path, const uint8_t* data, std::size_t length, uint64_t offset) {
    while (length > 0) {
        const std::ptrdiff_t done = fileio::WriteAt(fd, data, length, offset);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowWriteFailed(path, errno);
        }
        data += done;
        length -= static_cast<std::size_t>(done);
        offset += static_cast<uint64_t>(done);
    }
}

}  // namespace

uint64_t RowStride(uint32_t width, uint16_t bitCount) {
    return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
}

void CheckBmpLayout(const BmpLayout& layout) {
    if (layout.width == 0 || layout.height == 0) {
        ThrowDamaged();
    }
    if (layout.width > kMaxSide || layout.height > kMaxSide ||
        uint64_t{layout.width} * layout.height > kMaxPixels) {
        ThrowTooLarge();
    }
    if (BmpFileSize(layout) > kMaxFileSize) {
        ThrowTooLarge();
    }
}

uint64_t BmpFileSize(const BmpLayout& layout) {
    return HeaderSize(layout) + RowStride(layout.width, layout.bitCount) * layout.height;
}

std::vector<uint8_t> BmpHeaderBytes(const BmpLayout& layout) {
    const uint64_t dataOffset = HeaderSize(layout);
    const uint64_t imageSize = RowStride(layout.width, layout.bitCount) * layout.height;
    const uint32_t entries = static_cast<uint32_t>(layout.palette.size() / 4);
    const bool fullPalette = layout.bitCount <= 8 && entries == (1u << layout.bitCount);

    std::vector<uint8_t> out;
    out.reserve(dataOffset);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(dataOffset + imageSize));
    Put32(out, 0);  // two reserved WORDs
    Put32(out, static_cast<uint32_t>(dataOffset));

    Put32(out, kInfoHeaderSize);
    Put32(out, layout.width);
    Put32(out, layout.height);  // positive: bottom-up
    Put16(out, 1);              // planes
    Put16(out, layout.bitCount);
    Put32(out, layout.bitfields ? kBiBitfields : kBiRgb);
    Put32(out, static_cast<uint32_t>(imageSize));
    Put32(out, static_cast<uint32_t>(layout.xPixelsPerMeter));
    Put32(out, static_cast<uint32_t>(layout.yPixelsPerMeter));
    Put32(out, fullPalette ? 0 : entries);  // biClrUsed: 0 means 2^bitCount
    Put32(out, 0);                          // biClrImportant: all

    if (layout.bitfields) {
        for (const uint32_t mask : layout.masks) {
            Put32(out, mask);
        }
    }
    out.insert(out.end(), layout.palette.begin(), layout.palette.end());
    return out;
}

namespace {

// The file is made at its full size at once, which takes no blocks yet; without this check a large picture
// would fill the disk row by row and fail only near its end.
void CheckFreeSpace(int fd, const std::string& path, uint64_t needed) {
    const std::optional<uint64_t> available = fileio::FreeSpace(fd, path);
    if (!available) {
        return;  // a file system that cannot tell is left to report a failed write itself
    }
    if (needed > *available) {
        constexpr uint64_t kMegabyte = 1024 * 1024;
        throw PictureFault(PictureFault::Side::Target,
                           "not enough disk space for the wallpaper (needs " +
                               std::to_string((needed + kMegabyte - 1) / kMegabyte) + " MB)");
    }
}

}  // namespace

BmpOutput::BmpOutput(const OutputFile& target, const BmpLayout& layout) : path_(target.name), fd_(target.fd) {
    CheckBmpLayout(layout);
    CheckFreeSpace(fd_, path_, BmpFileSize(layout));
    height_ = layout.height;
    stride_ = RowStride(layout.width, layout.bitCount);
    rowBytes_ = (static_cast<std::size_t>(layout.width) * layout.bitCount + 7) / 8;
    const std::vector<uint8_t> header = BmpHeaderBytes(layout);
    dataOffset_ = header.size();

    batchRows_ = static_cast<uint32_t>(std::clamp<uint64_t>(kBatchBytes / stride_, 1, height_));
    // Zeroed once: callers fill only the first rowBytes() of a row, so the padding stays zero.
    batch_.reset(new uint8_t[batchRows_ * stride_]());

    if (!fileio::Resize(fd_, dataOffset_ + stride_ * height_)) {
        ThrowWriteFailed(path_, errno);
    }
    WriteAll(fd_, path_, header.data(), header.size(), 0);
}

uint8_t* BmpOutput::Row(uint32_t y) {
    const uint32_t row = height_ - 1 - y;  // rows are stored bottom-up
    const uint32_t block = row / batchRows_;
    const bool empty = first_ == last_;
    if (!empty && (block != block_ || (row != last_ && row + 1 != first_))) {
        Flush();
    }
    if (first_ == last_) {
        block_ = block;
        first_ = row;
        last_ = row + 1;
    } else if (row == last_) {
        ++last_;
    } else {
        --first_;
    }
    return batch_.get() + static_cast<std::size_t>(row - block * batchRows_) * stride_;
}

void BmpOutput::Flush() {
    if (first_ == last_) {
        return;
    }
    const std::size_t start = static_cast<std::size_t>(first_ - block_ * batchRows_) * stride_;
    WriteAll(fd_, path_, batch_.get() + start, static_cast<std::size_t>(last_ - first_) * stride_,
             dataOffset_ + static_cast<uint64_t>(first_) * stride_);
    first_ = last_ = 0;
}

void BmpOutput::Finish() {
    Flush();
}

}  // namespace drivane::convert
