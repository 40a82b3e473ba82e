// Picture sizes benchmark: N small pictures of every type Drivane takes (JPEGs with and without a camera's
// Exif block, PNG, GIF, BMP, WebP, HEIC) in N / 50 folders, their sizes read warm (the files in the page
// cache) four ways:
//   - stat of every file: the least a lookup in the size cache costs, and the walk's readdir for scale;
//   - every header read (no cache): a first change, or one after the cache file was lost;
//   - through an empty cache, then saving it: the same plus what the cache adds;
//   - loading the saved cache and looking every picture up in it: every later change.
// Then whole picks for monitors (PickForMonitors with CandidateShapes): the usual change, which draws a few
// pictures, and the worst one, a portrait monitor among landscape pictures only, which asks every shape.
// Also libheif's own reading of the HEIC files' boxes, which the header reader does without. Prints medians,
// per picture and scaled to 100,000 pictures; asserts nothing.
//
//   bench_sizes [N]   (default 20000)

#include <dirent.h>
#include <fcntl.h>
#include <libheif/heif.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ExifSegments.h"
#include "HeifEncoder.h"
#include "PictureEncoders.h"
#include "library/CandidateShapes.h"
#include "library/MonitorPick.h"
#include "library/PictureSizeCache.h"
#include "wallpaper/convert/PictureSizeReader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace drivane::pictures;

constexpr int kPicturesPerFolder = 50;
constexpr int kRuns = 5;

struct Sample {
    const char* name;
    const char* extension;
    std::string bytes;
    int share;  // in percent
    bool portrait = false;
};

std::vector<uint8_t> Flat(int width, int height, int channels) {
    return std::vector<uint8_t>(static_cast<std::size_t>(width) * height * channels, 120);
}

// The pictures every file is a copy of: small, so that the file system holds them all, and laid out as
// cameras and editors write them (a camera's Exif block runs to tens of kilobytes with its thumbnail).
std::vector<Sample> MakeSamples() {
    const std::string jpeg = EncodeJpeg({.width = 64, .height = 48, .samples = Flat(64, 48, 3)});
    std::string cameraExif = OrientationExif(6);
    cameraExif.append(24 * 1024, '\0');
    std::vector<Sample> samples = {
        {"JPEG", ".jpg", jpeg, 25},
        {"JPEG + 24 KB Exif", ".jpg", WithApp1(jpeg, {cameraExif}), 25, true},
        {"PNG", ".png",
         EncodePng({.width = 64, .height = 48, .samples = std::vector<uint16_t>(64 * 48 * 3, 9)}), 15},
        {"GIF", ".gif",
         EncodeGif({.width = 64,
                    .height = 48,
                    .globalMap = {{0, 0, 0}, {255, 255, 255}},
                    .frames = {{.width = 64, .height = 48, .indexes = std::vector<uint8_t>(64 * 48, 1)}}}),
         10},
        {"BMP", ".bmp", {}, 5},
        {"WebP", ".webp", EncodeWebp({.width = 64, .height = 48, .rgba = Flat(64, 48, 4), .lossless = false}),
         10},
        {"HEIC", ".heic", {}, 10, true},
    };
    // A BMP's header is all that is read; its pixels only make the file as long as a real one would be.
    std::string bmp = "BM" + std::string(12, '\0');
    const uint32_t info[] = {40, 64, 48, 0x00180001};
    for (const uint32_t value : info) {
        for (int i = 0; i < 4; ++i) {
            bmp.push_back(static_cast<char>(value >> (8 * i)));
        }
    }
    bmp.resize(54 + 64 * 48 * 3, '\0');
    samples[4].bytes = bmp;
    if (CanEncodeHeif()) {
        samples[6].bytes =
            EncodeHeif({.width = 64, .height = 48, .samples = Flat(64, 48, 3), .orientation = 6});
    }
    samples.erase(
        std::remove_if(samples.begin(), samples.end(), [](const Sample& s) { return s.bytes.empty(); }),
        samples.end());
    return samples;
}

// The pictures' paths; those of landscape pictures also go to `landscape`.
std::vector<std::string> MakePictures(const fs::path& root, int count, const std::vector<Sample>& samples,
                                      std::vector<std::string>& landscape) {
    int totalShare = 0;
    for (const Sample& sample : samples) {
        totalShare += sample.share;
    }
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        int roll = i * 37 % totalShare;  // spread the types over the folders
        std::size_t kind = 0;
        while (roll >= samples[kind].share) {
            roll -= samples[kind].share;
            ++kind;
        }
        const fs::path folder = root / ("folder" + std::to_string(i / kPicturesPerFolder));
        if (i % kPicturesPerFolder == 0) {
            fs::create_directories(folder);
        }
        const std::string path =
            (folder / ("picture " + std::to_string(i) + samples[kind].extension)).string();
        WriteFileBytes(path, samples[kind].bytes);
        paths.push_back(path);
        if (!samples[kind].portrait) {
            landscape.push_back(path);
        }
    }
    return paths;
}

double MedianSeconds(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

long ReaddirWalk(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    long entries = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        ++entries;
        if (entry->d_type == DT_DIR) {
            entries += ReaddirWalk(folder + "/" + entry->d_name);
        }
    }
    closedir(dir);
    return entries;
}

// libheif reading a file's boxes, as the converter has it do before decoding.
bool LibheifReadsBoxes(const std::string& path) {
    heif_context* context = heif_context_alloc();
    const heif_error error = heif_context_read_from_file(context, path.c_str(), nullptr);
    heif_image_handle* handle = nullptr;
    const bool ok = error.code == heif_error_Ok &&
                    heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok;
    if (handle != nullptr) {
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return ok;
}

void Report(const char* what, double seconds, std::size_t pictures, double floor) {
    const double perPicture = seconds / static_cast<double>(pictures);
    std::printf("%-44s %10.4f %10.2f %12.2f %10.2f\n", what, seconds, perPicture * 1e6, perPicture * 1e5,
                seconds / floor);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const fs::path root = fs::temp_directory_path() / ("drivane-sizes-bench-" + std::to_string(getpid()));
    const std::vector<Sample> samples = MakeSamples();
    std::printf("generating %d pictures in %d folders under %s:", count, count / kPicturesPerFolder,
                root.c_str());
    for (const Sample& sample : samples) {
        std::printf(" %s %zu B (%d%%);", sample.name, sample.bytes.size(), sample.share);
    }
    std::printf("\n");
    std::vector<std::string> landscape;
    const std::vector<std::string> paths = MakePictures(root, count, samples, landscape);
    const std::string cacheFile = (root / "picture-sizes").string();

    long unknown = 0;
    long walked = 0;
    const auto readAll = [&] {
        unknown = 0;
        for (const std::string& path : paths) {
            unknown += drivane::ReadPictureSize(path).size ? 0 : 1;
        }
    };
    const auto statAll = [&] {
        struct stat status {};
        for (const std::string& path : paths) {
            unknown += stat(path.c_str(), &status) == 0 ? 0 : 1;
        }
    };
    const auto reader = [](const std::string& path) { return drivane::ReadPictureSize(path); };
    const auto throughEmptyCache = [&] {
        drivane::PictureSizeCache cache(reader);
        for (const std::string& path : paths) {
            cache.SizeOf(path);
        }
        cache.Save(cacheFile);
    };
    const auto loadOnly = [&] {
        drivane::PictureSizeCache cache(reader);
        cache.Load(cacheFile);
    };
    const auto throughSavedCache = [&] {
        drivane::PictureSizeCache cache(reader);
        cache.Load(cacheFile);
        for (const std::string& path : paths) {
            unknown += cache.SizeOf(path) ? 0 : 1;
        }
        cache.Save(cacheFile);  // nothing changed: nothing written
    };
    readAll();  // warm the page cache
    const long unreadable = unknown;

    const double walkTime = MedianSeconds([&] { walked = ReaddirWalk(root.string()); });
    const double statTime = MedianSeconds(statAll);
    const double readTime = MedianSeconds(readAll);
    const double emptyCacheTime = MedianSeconds(throughEmptyCache);
    const double loadTime = MedianSeconds(loadOnly);
    const double savedCacheTime = MedianSeconds(throughSavedCache);

    std::printf("%-44s %10s %10s %12s %10s\n", "warm page cache", "median s", "us/picture", "s/100,000",
                "vs stat");
    Report("readdir walk of the folders", walkTime, paths.size(), statTime);
    Report("stat of every picture (floor of a lookup)", statTime, paths.size(), statTime);
    Report("header of every picture, no cache", readTime, paths.size(), statTime);
    Report("the same into an empty cache, then saved", emptyCacheTime, paths.size(), statTime);
    Report("cache file loaded", loadTime, paths.size(), statTime);
    Report("cache loaded, every picture looked up", savedCacheTime, paths.size(), statTime);
    std::printf("cache file: %ju bytes (%.1f a picture); %ld entries walked; %ld without a size\n",
                static_cast<uintmax_t>(fs::file_size(cacheFile)),
                static_cast<double>(fs::file_size(cacheFile)) / static_cast<double>(paths.size()), walked,
                unreadable);

    std::mt19937 random(42);
    const auto draw = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto change = [&](const std::vector<drivane::MonitorToFill>& monitors,
                            const std::vector<std::string>& candidates, const std::string& file) {
        drivane::CandidateShapes shapes(reader, file);
        drivane::PickForMonitors(
            monitors, candidates, [&](std::size_t i) { return shapes.Of(candidates[i]); }, draw);
        shapes.Finish(candidates);
    };
    const std::vector<drivane::MonitorToFill> usual = {
        {"DP-1", 2560, 1440, paths[0]}, {"DP-2", 1920, 1080, paths[1]}, {"HDMI-1", 1080, 1920, paths[2]}};
    const std::vector<drivane::MonitorToFill> portraitOnly = {{"HDMI-1", 1080, 1920, landscape[0]}};
    const std::string pickCache = (root / "pick-sizes").string();
    const double usualTime = MedianSeconds([&] { change(usual, paths, pickCache); });
    const auto firstStart = Clock::now();
    change(portraitOnly, landscape, pickCache);
    const double worstFirst = std::chrono::duration<double>(Clock::now() - firstStart).count();
    const double worstCached = MedianSeconds([&] { change(portraitOnly, landscape, pickCache); });
    std::printf("%-44s %10s %10s %12s\n", "a change's pick", "s", "", "s/100,000");
    std::printf("%-44s %10.6f %10s %12s\n", "3 monitors, all pictures (a few drawn)", usualTime, "", "same");
    const double scale = 1e5 / static_cast<double>(landscape.size());
    std::printf("%-44s %10.4f %10s %12.2f\n", "portrait monitor, landscape only, first", worstFirst, "",
                worstFirst * scale);
    std::printf("%-44s %10.4f %10s %12.2f\n", "the same, later changes (cache)", worstCached, "",
                worstCached * scale);

    std::vector<std::string> heics;
    std::copy_if(paths.begin(), paths.end(), std::back_inserter(heics),
                 [](const std::string& path) { return path.ends_with(".heic"); });
    heics.resize(std::min<std::size_t>(heics.size(), 500));
    if (!heics.empty()) {
        heif_init(nullptr);
        const double ours = MedianSeconds([&] {
            for (const std::string& path : heics) {
                drivane::ReadPictureSize(path);
            }
        });
        const double libheif = MedianSeconds([&] {
            for (const std::string& path : heics) {
                LibheifReadsBoxes(path);
            }
        });
        std::printf(
            "HEIC (%zu files of %zu B): our header reader %.1f us, libheif's reading %.1f us a file\n",
            heics.size(), samples.back().bytes.size(), ours / static_cast<double>(heics.size()) * 1e6,
            libheif / static_cast<double>(heics.size()) * 1e6);
        heif_deinit();
    }
    fs::remove_all(root);
    return 0;
}
