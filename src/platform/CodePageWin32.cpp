#include <windows.h>

#include "platform/CodePage.h"
#include "platform/WideText.h"

namespace drivane::codepage {

unsigned AnsiCodePage() {
    return GetACP();
}

std::string ToUtf8(std::string_view text, unsigned codePage) {
    if (text.empty()) {
        return {};
    }
    // Without MB_ERR_INVALID_CHARS, as the A functions convert: undefined bytes map to the code page's
    // default characters instead of failing the whole text.
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::string(text);  // a code page this system does not have: the bytes as they are
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide::Narrow(wide);
}

}  // namespace drivane::codepage
