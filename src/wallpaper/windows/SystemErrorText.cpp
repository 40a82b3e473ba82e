#include "wallpaper/windows/SystemErrorText.h"

#include "platform/WideText.h"

namespace drivane {

std::string SystemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_IGNORE_INSERTS: a text with %1 placeholders is shown as it stands rather than read
    // past the missing arguments.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return {};
    }
    std::wstring text(buffer, length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) {
        text.pop_back();
    }
    return wide::Narrow(text);
}

}  // namespace drivane
