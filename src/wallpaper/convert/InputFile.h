#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileDescriptor.h"

namespace drivane::convert {

// The source picture, open for reading. Offers positioned reads for formats with a fixed layout (BMP) and
// a buffered stream for the decoders that pull bytes (libjpeg, giflib, BMP run-length data).
class InputFile {
public:
    // Throws PictureFault when the file is missing, is not a regular file or cannot be opened.
    explicit InputFile(const std::string& path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    uint64_t size() const { return size_; }
    int descriptor() const { return fd_.get(); }

    // Exactly `length` bytes from `offset`. Throws PictureFault: incomplete when the file ends first, a read
    // failure otherwise.
    void ReadAt(uint64_t offset, void* data, std::size_t length);

    // The stream starts at `offset`; the next Read or Fill continues from there.
    void Seek(uint64_t offset);
    // Up to `length` bytes from the stream; fewer only at the end of the file or after a read error. Never
    // throws, since C libraries call it through their callbacks.
    std::size_t Read(void* data, std::size_t length) noexcept;
    // The next buffered chunk of the stream, handed over whole; empty at the end of the file or on error.
    struct Chunk {
        const uint8_t* data;
        std::size_t length;
    };
    Chunk Fill() noexcept;
    // errno of the first failed read of the stream, 0 when none failed.
    int error() const { return error_; }
    // Whether the stream has met the end of the file.
    bool exhausted() const { return exhausted_; }

private:
    bool Refill() noexcept;

    FileDescriptor fd_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;  // file offset of the byte after the buffer's end
    std::unique_ptr<uint8_t[]> buffer_;
    std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    int error_ = 0;
    bool exhausted_ = false;
};

}  // namespace drivane::convert
