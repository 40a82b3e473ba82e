/*
 * Gives the fuzz targets a per-process scratch folder, a cap on file size and a guess at a
 * picture's type from its leading bytes. The folder is made on the first call and reused
 * afterwards.
 */
#include "FuzzSupport.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace drivane::fuzz {

std::string ScratchFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/drivane-fuzz-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        // The exit handler captures nothing, so the path needs static storage; built before the
        // handler is registered, it is destroyed only after the handler has run.
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

void LimitWrittenFileSize() {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 << 20, 64 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
}

drivane::PictureType PictureTypeOf(std::string_view data) {
    if (data.starts_with("GIF")) {
        return drivane::PictureType::Gif;
    }
    if (data.starts_with("\xFF\xD8")) {
        return drivane::PictureType::Jpeg;
    }
    if (data.starts_with("\x89PNG")) {
        return drivane::PictureType::Png;
    }
    if (data.starts_with("RIFF")) {
        return drivane::PictureType::Webp;
    }
    // The min keeps substr from throwing on short input: 3 bytes give an empty view, hence Bmp.
    if (data.substr(std::min<std::size_t>(4, data.size())).starts_with("ftyp")) {
        return drivane::PictureType::Heif;  // an ISO box: its size, then 'ftyp'
    }
    return drivane::PictureType::Bmp;
}

}  // namespace drivane::fuzz
