#pragma once

#include <string>
#include <string_view>

namespace drivane {

// How a settings file's bytes hold its text. Drivane's own files are UTF-8; the profile functions of Windows
// also read UTF-16 LE behind its byte-order mark (what Notepad saves as "Unicode"), and write such a file
// back as UTF-16 LE, so Drivane does both too.
enum class IniEncoding { Utf8, Utf16Le };

struct DecodedIni {
    std::string text;  // UTF-8, as the document parses it
    IniEncoding encoding = IniEncoding::Utf8;
};

// The text of a file's bytes. A UTF-16 LE file's byte-order mark becomes UTF-8's, which the document keeps
// in front of everything it writes, so that encoding the text again gives back the mark.
DecodedIni DecodeIni(std::string bytes);
// The bytes of the file for `text` in `encoding`: for UTF-16 LE, its byte-order mark and then the text
// after UTF-8's mark. Never a mix of both.
std::string EncodeIni(std::string_view text, IniEncoding encoding);

}  // namespace drivane
