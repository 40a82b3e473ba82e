/*
 * Serves one open picture file in two ways: positioned reads that deliver the exact length or
 * throw, and a buffered stream that records a failure in error_ instead. Read copies bytes out of
 * the buffer while Fill lends the buffer itself, and both turn to Refill once it is drained.
 * Positioned reads leave the stream's state alone, so the two can be mixed.
 */
#include "wallpaper/convert/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/FileIo.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// Large enough that the stream costs few system calls, small enough to stay out of the memory figures.
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

InputFile::InputFile(const std::string& path) {
    // Never blocks on a named pipe in the picture folder.
    fd_ = FileDescriptor(fileio::OpenForReading(path));
    if (!fd_) {
        const int error = errno;
        if (error == ENOENT) {
            throw PictureFault(PictureFault::Side::Source, "the file does not exist");
        }
        throw PictureFault(PictureFault::Side::Source,
                           std::string("the file cannot be opened (") + std::strerror(error) + ")");
    }
    // Asking the descriptor rather than the path ties the type and size to the file actually
    // opened.
    const std::optional<fileio::FileStatus> status = fileio::StatusOf(fd_.get());
    if (!status) {
        ThrowReadFailed(errno);
    }
    if (status->type != fileio::FileType::Regular) {
        throw PictureFault(PictureFault::Side::Source, "it is not a file");
    }
    size_ = status->size;
}

void InputFile::ReadAt(uint64_t offset, void* data, std::size_t length) {
    auto* out = static_cast<uint8_t*>(data);
    while (length > 0) {
        const std::ptrdiff_t got = fileio::ReadAt(fd_.get(), out, length, offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowReadFailed(errno);
        }
        // Without this check, a file shorter than the request would keep the loop running forever.
        if (got == 0) {
            ThrowIncomplete();
        }
        out += got;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
}

// Keeps error_, so a stream that has failed stays failed after a Seek.
void InputFile::Seek(uint64_t offset) {
    position_ = offset;
    begin_ = end_ = 0;
    exhausted_ = false;
}

bool InputFile::Refill() noexcept {
    if (error_ != 0) {
        return false;
    }
    if (!buffer_) {
        // A throwing new would end the program here, since the function is noexcept.
        buffer_.reset(new (std::nothrow) uint8_t[kBufferSize]);
        if (!buffer_) {
            error_ = ENOMEM;
            return false;
        }
    }
    for (;;) {
        const std::ptrdiff_t got = fileio::ReadAt(fd_.get(), buffer_.get(), kBufferSize, position_);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error_ = errno;
            return false;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        // For a 100,000-byte file read in full steps, position_ goes 0, 65,536, 100,000; the next
        // read gets 0 bytes and sets exhausted_.
        position_ += static_cast<uint64_t>(got);
        exhausted_ = got == 0;
        return !exhausted_;
    }
}

std::size_t InputFile::Read(void* data, std::size_t length) noexcept {
    auto* out = static_cast<uint8_t*>(data);
    std::size_t done = 0;
    while (done < length) {
        if (begin_ == end_ && !Refill()) {
            break;
        }
        // With 30 bytes buffered and 100 wanted, this takes 30, then 70 after a refill.
        const std::size_t step = std::min(length - done, end_ - begin_);
        std::memcpy(out + done, buffer_.get() + begin_, step);
        begin_ += step;
        done += step;
    }
    return done;
}

InputFile::Chunk InputFile::Fill() noexcept {
    if (begin_ == end_ && !Refill()) {
        return {nullptr, 0};
    }
    const Chunk chunk{buffer_.get() + begin_, end_ - begin_};
    // Counts the chunk as consumed at once; its memory is overwritten by the next refill.
    begin_ = end_;
    return chunk;
}

}  // namespace drivane::convert
