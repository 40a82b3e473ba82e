#include <sys/mman.h>
#include <unistd.h>

#include <new>

#include "platform/PageMemory.h"

namespace drivane {

PageMemory::PageMemory(std::size_t size) : size_(size) {
    void* mapped =
        mmap(nullptr, size > 0 ? size : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    data_ = static_cast<uint8_t*>(mapped);
}

PageMemory::~PageMemory() {
    munmap(data_, size_ > 0 ? size_ : 1);
}

void PageMemory::ReleaseUpTo(std::size_t end) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t limit = (end < size_ ? end : size_) / page * page;
    if (limit > released_) {
        // The mapping is private and anonymous: its pages come back as zeros if touched, never as garbage.
        madvise(data_ + released_, limit - released_, MADV_DONTNEED);
        released_ = limit;
    }
}

}  // namespace drivane
