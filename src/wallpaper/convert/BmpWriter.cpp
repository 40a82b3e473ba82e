#include "wallpaper/convert/BmpWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/FileIo.h"
#include "platform/FileWrites.h"
#include "platform/LittleEndian.h"
#include "wallpaper/convert/BmpFormat.h"
#include "wallpaper/convert/Decoders.h"
#include "wallpaper/convert/PictureFault.h"
#include "wallpaper/convert/RowSink.h"

namespace drivane::convert {

namespace {

using bmp::kBiBitfields;
using bmp::kBiRgb;
using bmp::kFileHeaderSize;
using bmp::kInfoHeaderSize;

constexpr uint64_t kMaxFileSize = 0xFFFFFFFFu;  // bfSize is a DWORD
// Rows are gathered until about this many bytes go out in one pwrite.
constexpr uint64_t kBatchBytes = 512 * 1024;

uint64_t HeaderSize(const BmpLayout& layout) {
    return kFileHeaderSize + kInfoHeaderSize + (layout.bitfields ? 12 : 0) + layout.palette.size();
}

void WriteAll(int fd, const std::string& path, const uint8_t* data, std::size_t length, uint64_t offset) {
    if (!WriteAllAt(fd, data, length, offset)) {
        ThrowWriteFailed(path, errno);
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
    AppendLittle32(out, static_cast<uint32_t>(dataOffset + imageSize));
    AppendLittle32(out, 0);  // two reserved WORDs
    AppendLittle32(out, static_cast<uint32_t>(dataOffset));

    AppendLittle32(out, kInfoHeaderSize);
    AppendLittle32(out, layout.width);
    AppendLittle32(out, layout.height);  // positive: bottom-up
    AppendLittle16(out, 1);              // planes
    AppendLittle16(out, layout.bitCount);
    AppendLittle32(out, layout.bitfields ? kBiBitfields : kBiRgb);
    AppendLittle32(out, static_cast<uint32_t>(imageSize));
    AppendLittle32(out, static_cast<uint32_t>(layout.xPixelsPerMeter));
    AppendLittle32(out, static_cast<uint32_t>(layout.yPixelsPerMeter));
    AppendLittle32(out, fullPalette ? 0 : entries);  // biClrUsed: 0 means 2^bitCount
    AppendLittle32(out, 0);                          // biClrImportant: all

    if (layout.bitfields) {
        for (const uint32_t mask : layout.masks) {
            AppendLittle32(out, mask);
        }
    }
    out.insert(out.end(), layout.palette.begin(), layout.palette.end());
    return out;
}

namespace {

// "1.4 MB": the size as it is, not rounded up to whole megabytes.
std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// The file is made at its full size at once, which takes no blocks yet; without this check a large picture
// would fill the disk row by row and fail only near its end. The bitmap is written beside the one it
// replaces (named `path`), which is kept until the new one is complete; when only the old one's place makes
// room, it goes first, as a full disk leaves no other way to change the wallpaper.
void CheckFreeSpace(int fd, const std::string& path, uint64_t needed) {
    const std::optional<uint64_t> available = fileio::FreeSpace(fd, path);
    if (!available || needed <= *available) {
        return;  // a file system that cannot tell is left to report a failed write itself
    }
    const std::optional<fileio::FileStatus> written = fileio::StatusOf(fd);
    const std::optional<fileio::FileStatus> replaced = fileio::StatusOfPath(path);
    if (written && replaced && replaced->type == fileio::FileType::Regular &&
        replaced->identity != written->identity && needed <= *available + replaced->size &&
        fileio::RemoveFile(path)) {
        const std::optional<uint64_t> now = fileio::FreeSpace(fd, path);
        if (!now || needed <= *now) {
            return;
        }
    }
    throw PictureFault(PictureFault::Side::Target,
                       "not enough disk space for the wallpaper (needs " + Megabytes(needed) + ")");
}

}  // namespace

BmpOutput::BmpOutput(const OutputFile& target, const BmpLayout& layout)
    : path_(target.name),
      fd_(target.fd),
      sink_(target.sink != nullptr && target.sink->WantsRows() ? target.sink : nullptr) {
    CheckBmpLayout(layout);
    if (fd_ >= 0) {
        CheckFreeSpace(fd_, path_, BmpFileSize(layout));
    }
    height_ = layout.height;
    stride_ = RowStride(layout.width, layout.bitCount);
    rowBytes_ = (static_cast<std::size_t>(layout.width) * layout.bitCount + 7) / 8;
    const std::vector<uint8_t> header = BmpHeaderBytes(layout);
    dataOffset_ = header.size();

    batchRows_ = static_cast<uint32_t>(std::clamp<uint64_t>(kBatchBytes / stride_, 1, height_));
    // Zeroed once: callers fill only the first rowBytes() of a row, so the padding stays zero.
    batch_.reset(new uint8_t[batchRows_ * stride_]());

    if (fd_ >= 0) {
        if (!fileio::Resize(fd_, dataOffset_ + stride_ * height_)) {
            ThrowWriteFailed(path_, errno);
        }
        WriteAll(fd_, path_, header.data(), header.size(), 0);
    }
    if (sink_ != nullptr) {
        decoder_.emplace(layout);
        pixels_.resize(layout.width);
        sink_->Begin(layout.width, layout.height);
    }
}

void BmpOutput::PassOnFilledRow() {
    // A row that cannot be decoded (a palette index the converter let through) is left out: the sink
    // learns that the picture is incomplete and does without it.
    if (filled_ != nullptr && decoder_->Decode(filled_, pixels_.data())) {
        sink_->Row(filledY_, pixels_.data());
    }
    filled_ = nullptr;
}

uint8_t* BmpOutput::Row(uint32_t y) {
    if (sink_ != nullptr) {
        PassOnFilledRow();  // before the batch may be flushed and reused
    }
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
    uint8_t* room = batch_.get() + static_cast<std::size_t>(row - block * batchRows_) * stride_;
    if (sink_ != nullptr) {
        filled_ = room;
        filledY_ = y;
    }
    return room;
}

void BmpOutput::Flush() {
    if (first_ == last_) {
        return;
    }
    if (fd_ >= 0) {
        const std::size_t start = static_cast<std::size_t>(first_ - block_ * batchRows_) * stride_;
        WriteAll(fd_, path_, batch_.get() + start, static_cast<std::size_t>(last_ - first_) * stride_,
                 dataOffset_ + static_cast<uint64_t>(first_) * stride_);
    }
    first_ = last_ = 0;
}

void BmpOutput::StorePart(uint32_t y, std::size_t offset, const uint8_t* data, std::size_t length) {
    partsStored_ = true;
    const uint64_t start = static_cast<uint64_t>(height_ - 1 - y) * stride_ + offset;
    if (fd_ >= 0) {
        WriteAll(fd_, path_, data, length, dataOffset_ + start);
    } else if (sink_ != nullptr) {
        if (memoryRows_.empty()) {
            memoryRows_.resize(stride_ * height_);
        }
        std::memcpy(memoryRows_.data() + start, data, length);
    }
}

void BmpOutput::PassOnStoredParts() {
    // Read in batches from the file's end, where the top rows are.
    for (uint32_t top = 0; top < height_; top += batchRows_) {
        const uint32_t rows = std::min(batchRows_, height_ - top);
        const uint32_t lowest = height_ - top - rows;  // file row of the batch's bottom row
        const std::size_t length = static_cast<std::size_t>(rows) * stride_;
        const uint8_t* batch = batch_.get();
        if (fd_ < 0) {
            batch = memoryRows_.data() + static_cast<std::size_t>(lowest) * stride_;
        } else {
            uint8_t* into = batch_.get();
            uint64_t offset = dataOffset_ + static_cast<uint64_t>(lowest) * stride_;
            for (std::size_t done = 0; done < length;) {
                const std::ptrdiff_t read = fileio::ReadAt(fd_, into + done, length - done, offset + done);
                if (read < 0 && errno == EINTR) {
                    continue;
                }
                if (read <= 0) {
                    ThrowWriteFailed(path_, read < 0 ? errno : EIO);
                }
                done += static_cast<std::size_t>(read);
            }
        }
        for (uint32_t y = top; y < top + rows; ++y) {
            const uint8_t* row = batch + static_cast<std::size_t>(height_ - 1 - y - lowest) * stride_;
            if (decoder_->Decode(row, pixels_.data())) {
                sink_->Row(y, pixels_.data());
            }
        }
    }
}

void BmpOutput::Finish() {
    if (sink_ != nullptr) {
        PassOnFilledRow();
    }
    Flush();
    if (partsStored_ && sink_ != nullptr) {
        PassOnStoredParts();
    }
}

}  // namespace drivane::convert
