#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <optional>
#include <random>

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"
#include "platform/TemporaryNames.h"
#include "platform/WideText.h"

namespace drivane {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The folder part of a path: "." for a bare name; a drive root keeps its separator ("C:\", "\\?\C:\"), since
// "C:" alone names the current folder of drive C and "\\?\C:" the volume itself.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t start = path.starts_with(LR"(\\?\)") ? 4 : 0;
    std::size_t separator = path.size();
    while (separator > start && !IsSeparator(path[separator - 1])) {
        --separator;
    }
    if (separator == start) {
        return L".";
    }
    const bool root = separator == start + 1 || (separator == start + 3 && path[start + 1] == L':');
    return path.substr(0, root ? separator : separator - 1);
}

std::wstring NameOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    return !folder.empty() && IsSeparator(folder.back()) ? folder + name : folder + L"\\" + name;
}

// Moving a file over a symbolic link would replace the link, so the file it leads to is the target (its
// final path, from the system). A dangling link or any failure leaves the path as it is.
std::wstring ResolveLinks(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    CloseHandle(file);
    if (length == 0 || length >= final.size()) {
        return path;
    }
    final.resize(length);
    return final;
}

bool MakeFolders(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        return false;
    }
    const std::wstring parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) {
        return false;
    }
    // ERROR_ALREADY_EXISTS: another process made it in the meantime, which is as good.
    return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::wstring RandomSuffix() {
    static std::random_device source;
    std::wstring suffix;
    for (std::size_t i = 0; i < temporary_names::kRandomLength; ++i) {
        suffix += static_cast<wchar_t>(
            temporary_names::kNameAlphabet[source() % temporary_names::kNameAlphabet.size()]);
    }
    return suffix;
}

// The temporary file is held open from its creation to its end. Its handle shares deleting (so that
// MoveFileExW can move it while it is open) but RemoveStaleTemporaries opens candidates with no sharing at
// all, which fails for as long as a writer holds one: a running replacement's file is never taken.
struct TemporaryFile {
    int fd = -1;
    std::wstring path;
};

std::optional<TemporaryFile> CreateTemporary(const std::wstring& folder, const std::wstring& name) {
    const std::wstring prefix = wide::Widen(temporary_names::Prefix(wide::Narrow(name)));
    for (int attempt = 0; attempt < 100; ++attempt) {
        TemporaryFile file{-1, Join(folder, prefix + RandomSuffix())};
        const HANDLE handle = CreateFileW(file.path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return std::nullopt;
        }
        file.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY | _O_NOINHERIT);
        if (file.fd < 0) {
            FILE_DISPOSITION_INFO remove{TRUE};
            SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove);
            CloseHandle(handle);
            return std::nullopt;
        }
        return file;
    }
    return std::nullopt;
}

// Marks the open temporary file for deletion; it goes when its handle closes.
void Discard(TemporaryFile& file) {
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(file.fd)), FileDispositionInfo,
                               &remove, sizeof remove);
    _close(file.fd);
    file.fd = -1;
}

// MoveFileExW fails while another program has the target open without FILE_SHARE_DELETE (a virus scanner,
// an indexer, an editor reading it): such holds are usually short, so the move is tried again for about a
// second before the write counts as failed.
bool MoveOver(const std::wstring& from, const std::wstring& to, bool writeThrough) {
    constexpr int kAttempts = 20;
    constexpr DWORD kPauseMs = 50;
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (writeThrough ? MOVEFILE_WRITE_THROUGH : 0);
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), flags)) {
            return true;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
             error != ERROR_LOCK_VIOLATION) ||
            attempt == kAttempts) {
            return false;
        }
        Sleep(kPauseMs);
    }
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::function<bool(int fd)>& write,
                           Durability durability, Temporary /*temporary: always named on Windows*/) {
    const std::wstring target = ResolveLinks(wide::SystemPath(path));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A read-only or folder target cannot be replaced: MoveFileExW refuses it, so the write fails at once.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return false;
    }
    const std::wstring folder = FolderOf(target);
    if (!MakeFolders(folder)) {
        return false;
    }
    // Beside the target: a move is atomic only within one volume.
    std::optional<TemporaryFile> file = CreateTemporary(folder, NameOf(target));
    if (!file) {
        return false;
    }
    bool ok = false;
    try {
        ok = write(file->fd);
    } catch (...) {
        Discard(*file);
        throw;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file->fd));
    if (ok && durability == Durability::Flushed) {
        ok = FlushFileBuffers(handle) != 0;
    }
    ok = ok && MoveOver(file->path, target, durability == Durability::Flushed);
    if (!ok) {
        Discard(*file);
        return false;
    }
    return _close(file->fd) == 0;
}

int RemoveStaleTemporaries(const std::string& path) {
    const std::wstring target = ResolveLinks(wide::SystemPath(path));
    const std::wstring folder = FolderOf(target);
    const std::string prefix = temporary_names::Prefix(wide::Narrow(NameOf(target)));
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(Join(folder, wide::Widen(prefix) + L"*").c_str(), FindExInfoBasic,
                                         &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        return 0;
    }
    int removed = 0;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !temporary_names::IsTemporaryName(wide::Narrow(entry.cFileName), prefix)) {
            continue;
        }
        // No sharing: fails while a writer still holds the file. Deleted when this handle closes.
        const HANDLE candidate =
            CreateFileW(Join(folder, entry.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (candidate != INVALID_HANDLE_VALUE) {
            CloseHandle(candidate);
            ++removed;
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return removed;
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
    const FileDescriptor file(fileio::OpenForReading(path));
    if (!file) {
        return false;
    }
    const int fd = file.get();
    const std::optional<fileio::FileStatus> status = fileio::StatusOf(fd);
    if (!status || status->type != fileio::FileType::Regular) {
        return false;
    }
    // One byte more than the size says, so a file that fits is read to its end without growing the buffer.
    std::string data(status->size + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            data.resize(data.size() * 2);
        }
        const std::ptrdiff_t got = fileio::ReadAt(fd, data.data() + used, data.size() - used, used);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    data.resize(used);
    contents = std::move(data);
    return true;
}

}  // namespace drivane
