#pragma once

#include <cstddef>
#include <cstdint>

// Little-endian fields, as BMP headers store them: read from bytes, appended to a byte buffer (a
// std::vector<uint8_t> or a std::string).
namespace drivane {

template <typename Byte>
uint16_t ReadLittle16(const Byte* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

template <typename Byte>
uint32_t ReadLittle32(const Byte* p) {
    return uint32_t{ReadLittle16(p)} | uint32_t{ReadLittle16(p + 2)} << 16;
}

template <typename Buffer>
void AppendLittle16(Buffer& out, uint32_t value) {
    using Byte = typename Buffer::value_type;
    out.push_back(static_cast<Byte>(value & 0xFF));
    out.push_back(static_cast<Byte>(value >> 8 & 0xFF));
}

template <typename Buffer>
void AppendLittle32(Buffer& out, uint32_t value) {
    AppendLittle16(out, value & 0xFFFF);
    AppendLittle16(out, value >> 16);
}

}  // namespace drivane
