#pragma once

#include <cstddef>
#include <cstdint>

namespace drivane {

// Writes all `length` bytes at `offset` of the open file, going on after short writes and interruptions;
// false with errno set when a write fails (a full disk, for one).
bool WriteAllAt(int fd, const void* data, std::size_t length, uint64_t offset);

}  // namespace drivane
