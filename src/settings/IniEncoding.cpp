/*
 * Converts a settings file's bytes to UTF-8 text and back. DecodeIni picks the encoding from the
 * first two bytes alone and returns it with the text; passing that encoding to EncodeIni restores
 * the stored form.
 */
#include "settings/IniEncoding.h"

#include <QString>

namespace drivane {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

}  // namespace

DecodedIni DecodeIni(std::string bytes) {
    // Everything else passes through byte for byte, a UTF-8 mark and malformed sequences included.
    if (!std::string_view(bytes).starts_with(kUtf16LeMark)) {
        return {std::move(bytes), IniEncoding::Utf8};
    }
    // Byte pairs, low byte first; an odd last byte is half a character and is dropped. Unpaired surrogates
    // become U+FFFD (Qt's conversion), as no UTF-8 can hold them.
    std::u16string units((bytes.size() - kUtf16LeMark.size()) / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // For 7 bytes there are 2 units, read at offsets 2 and 4, so `at + 1` stays in range.
        const std::size_t at = kUtf16LeMark.size() + 2 * i;
        // Without the unsigned casts, a low byte such as 0xAC could sign-extend and overwrite the
        // high byte.
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                         static_cast<unsigned char>(bytes[at + 1]) << 8);
    }
    const QByteArray utf8 = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toUtf8();
    std::string text(kUtf8Mark);
    text.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return {std::move(text), IniEncoding::Utf16Le};
}

std::string EncodeIni(std::string_view text, IniEncoding encoding) {
    if (encoding == IniEncoding::Utf8) {
        return std::string(text);
    }
    if (text.starts_with(kUtf8Mark)) {
        text.remove_prefix(kUtf8Mark.size());
    }
    const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string bytes(kUtf16LeMark);
    bytes.reserve(bytes.size() + 2 * static_cast<std::size_t>(wide.size()));
    // A character beyond U+FFFF is two QChars, hence four bytes.
    for (const QChar c : wide) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

}  // namespace drivane
