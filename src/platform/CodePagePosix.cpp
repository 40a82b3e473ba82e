#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/CodePage.h"

namespace drivane::codepage {

unsigned AnsiCodePage() {
    return kUtf8;
}

std::string ToUtf8(std::string_view text, unsigned codePage) {
    if (codePage == kUtf8) {
        return std::string(text);
    }
    // glibc's iconv knows the Windows code pages as "CP<number>" (CP1252, CP932).
    const std::string name = "CP" + std::to_string(codePage);
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::string(text);  // a code page this system does not have: the bytes as they are
    }
    std::string result;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());  // iconv's signature; the input is not written
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<std::size_t>(out - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte the code page does not define (EILSEQ) or a lead byte at the end (EINVAL): one
            // replacement character for it, then on.
            result += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return result;
}

}  // namespace drivane::codepage
