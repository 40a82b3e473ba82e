/*
 * Backs the buffer with VirtualAlloc pages, decommitted front to back as they are used up.
 */
#include <windows.h>

#include <new>

#include "platform/PageMemory.h"

namespace drivane {

PageMemory::PageMemory(std::size_t size) : size_(size) {
    // Committed pages take physical memory only when first touched.
    void* memory = VirtualAlloc(nullptr, size > 0 ? size : 1, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    data_ = static_cast<uint8_t*>(memory);
}

PageMemory::~PageMemory() {
    // MEM_RELEASE demands size 0 and the base address; decommitted pages go too.
    VirtualFree(data_, 0, MEM_RELEASE);
}

void PageMemory::ReleaseUpTo(std::size_t end) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    // Rounded down to keep a partly used page: with 4096-byte pages, end 10000 gives 8192.
    const std::size_t limit = (end < size_ ? end : size_) / page * page;
    if (limit > released_) {
        VirtualFree(data_ + released_, limit - released_, MEM_DECOMMIT);
        released_ = limit;
    }
}

}  // namespace drivane
