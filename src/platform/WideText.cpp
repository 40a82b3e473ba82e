/*
 * Converts text between UTF-8 and UTF-16 by calling the system twice, first to measure and then to
 * fill. SystemPath builds on Widen and returns the plain widened path whenever it cannot make an
 * extended one, so a caller sees a failure only when it uses the path. The error mapping stands
 * apart from both.
 */
#include "platform/WideText.h"

#include <windows.h>

#include <cerrno>

namespace drivane::wide {

std::wstring Widen(std::string_view text) {
    // The system call fails on a length of zero, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    // Invalid UTF-8 becomes U+FFFD (no MB_ERR_INVALID_CHARS): such a name cannot be found either way.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // The source length is passed explicitly, so the count covers no terminating null and is
    // exactly the string's size.
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                        nullptr, nullptr);
    return narrow;
}

std::wstring SystemPath(std::string_view path) {
    // Below MAX_PATH with room for what Drivane adds under a path it is given: a temporary file's name
    // beside a target, "\\*" for a folder's listing.
    constexpr std::size_t kPlainLimit = 200;
    std::wstring wide = Widen(path);
    // Counted in UTF-16 units: 199 stay plain, 200 go on. A path that already has a prefix must
    // not get a second one.
    if (wide.size() < kPlainLimit || wide.starts_with(LR"(\\?\)") || wide.starts_with(LR"(\\.\)")) {
        return wide;
    }
    // Without a buffer the call returns the size including the terminating null; a successful
    // second call returns the length without it. A result of `needed` or more therefore means the
    // path no longer fitted, as when the current folder changed in between.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return wide;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return wide;
    }
    full.resize(length);
    if (full.starts_with(LR"(\\)")) {
        return LR"(\\?\UNC\)" + full.substr(2);  // \\server\share\...
    }
    if (full.size() >= 3 && full[1] == L':') {
        return LR"(\\?\)" + full;
    }
    return wide;
}

int ErrnoFromWin32(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        default:
            return EIO;
    }
}

}  // namespace drivane::wide
