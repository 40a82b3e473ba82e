#pragma once

#include <cstddef>
#include <cstdint>

namespace drivane {

// A large buffer straight from the system, whose pages cost memory only once written, and whose pages
// already used can be given back: a decoder that writes a picture into a buffer of the whole picture, while
// each row is passed on as soon as it is done, then holds only the rows not yet passed on.
class PageMemory {
public:
    // Throws std::bad_alloc when the system refuses the address space.
    explicit PageMemory(std::size_t size);
    ~PageMemory();
    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;

    uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Gives back the whole pages inside [0, end); their contents are lost and must not be touched again.
    // Calls must not lower `end`.
    void ReleaseUpTo(std::size_t end);

private:
    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t released_ = 0;  // pages below this offset are given back
};

}  // namespace drivane
