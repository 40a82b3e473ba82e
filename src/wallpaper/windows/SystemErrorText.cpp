#include "wallpaper/windows/SystemErrorText.h"

#include <QString>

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
    return Utf8FromWide(text);
}

std::wstring WideFromUtf8(const std::string& text) {
    // wchar_t is 16 bits on Windows, so this is UTF-16.
    return QString::fromStdString(text).toStdWString();
}

std::string Utf8FromWide(const std::wstring& text) {
    return QString::fromStdWString(text).toStdString();
}

}  // namespace drivane
