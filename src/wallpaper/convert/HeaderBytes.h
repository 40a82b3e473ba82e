#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drivane::convert {

class InputFile;

// The bytes of a picture's header, read through a small window at any offset: reading a size takes one or
// two reads of the file, whatever its length.
class HeaderBytes {
public:
    explicit HeaderBytes(InputFile& input);

    uint64_t size() const;
    // The `length` bytes at `offset`, valid until the next call. Throws PictureFault: incomplete when the
    // file ends first, a read failure when the system fails (remembered, see readFailed).
    const uint8_t* At(uint64_t offset, std::size_t length);
    // Up to `length` bytes at `offset` into `data`, for libraries that pull bytes: false at the end of the
    // file or on a read failure (remembered). Never throws.
    bool Read(uint64_t offset, void* data, std::size_t length) noexcept;
    // Whether a read of the file failed: the file, not its contents, is what failed.
    bool readFailed() const { return readFailed_; }

private:
    InputFile& input_;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
    bool readFailed_ = false;
};

}  // namespace drivane::convert
