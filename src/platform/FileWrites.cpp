/*
 * Builds complete writes out of single calls that may stop short.
 */
#include "platform/FileWrites.h"

#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/FileIo.h"

namespace drivane {

bool WriteAllAt(int fd, const void* data, std::size_t length, uint64_t offset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const std::ptrdiff_t done = fileio::WriteAt(fd, bytes, length, offset);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A short write moves all three together: 4 of 10 bytes written at offset 100 leave 6 to
        // write at 104.
        bytes += done;
        length -= static_cast<std::size_t>(done);
        offset += static_cast<uint64_t>(done);
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
    // The lambda hands its write's success or failure to ReplaceFileAtomically.
    return ReplaceFileAtomically(
        path, [contents](int fd) { return WriteAllAt(fd, contents.data(), contents.size(), 0); },
        Durability::Flushed);
}

}  // namespace drivane
