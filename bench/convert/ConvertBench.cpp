// Times Drivane's picture conversion against the command-line tools a user would otherwise run: djpeg -bmp
// for JPEG, gif2rgb for GIF, pngtopnm for PNG, dwebp -bmp for WebP and libheif's heif-convert for HEIC and
// AVIF; and a photo stored turned a quarter (Exif orientation 6) against the same photo stored upright
// (orientation 1), which is what writing it upright costs. Every conversion runs as a child process, ours
// as "convert-one" of this same program, so wall time and peak memory (reported by GNU time) are taken
// the same way for all.
//
//   bench_convert [--runs N] [--keep] [--only WORD]   generate the pictures, measure, print the table (of
//                                                     the pictures whose name holds WORD, e.g. PNG)
//   bench_convert convert-one TYPE SOURCE TARGET   one conversion (TYPE: bmp, jpeg, gif, png, webp or heif)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ExifSegments.h"
#include "HeifEncoder.h"
#include "PictureEncoders.h"
#include "wallpaper/convert/PictureConverter.h"

extern char** environ;

namespace {

int ConvertOne(const std::string& type, const std::string& source, const std::string& target) {
    drivane::PictureType kind = drivane::PictureType::Bmp;
    if (type == "jpeg") {
        kind = drivane::PictureType::Jpeg;
    } else if (type == "gif") {
        kind = drivane::PictureType::Gif;
    } else if (type == "png") {
        kind = drivane::PictureType::Png;
    } else if (type == "webp") {
        kind = drivane::PictureType::Webp;
    } else if (type == "heif") {
        kind = drivane::PictureType::Heif;
    } else if (type != "bmp") {
        std::fprintf(stderr, "unknown picture type %s\n", type.c_str());
        return 2;
    }
    try {
        drivane::ConvertPicture(source, kind, target);
    } catch (const drivane::EPictureError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// A photograph-like test card: smooth light, a few textures and some sensor noise, so that the entropy
// coder has about as much to do as with a real picture.
void PaintRow(uint32_t y, uint32_t width, uint32_t height, std::minstd_rand& noise, uint8_t* rgb) {
    const double fy = static_cast<double>(y) / height;
    for (uint32_t x = 0; x < width; ++x) {
        const double fx = static_cast<double>(x) / width;
        const double light = 0.5 + 0.35 * std::sin(fx * 5.1 + fy * 2.3) * std::cos(fy * 4.2 - fx);
        const double texture = 0.08 * std::sin(x * 0.21 + std::sin(y * 0.05) * 4) * std::cos(y * 0.17);
        const int grain = static_cast<int>(noise() % 13) - 6;
        const double base = (light + texture) * 255;
        rgb[x * 3 + 0] = static_cast<uint8_t>(std::clamp(base * (0.9 + 0.3 * fx) + grain, 0.0, 255.0));
        rgb[x * 3 + 1] = static_cast<uint8_t>(std::clamp(base * (0.8 + 0.2 * fy) + grain, 0.0, 255.0));
        rgb[x * 3 + 2] = static_cast<uint8_t>(std::clamp(base * (1.1 - 0.4 * fx) + grain, 0.0, 255.0));
    }
}

// With `orientations`, one copy of the picture for each, named path + "." + the tag, with its Exif block.
bool WriteJpeg(const std::string& path, uint32_t width, uint32_t height, bool progressive,
               const std::vector<int>& orientations = {}) {
    drivane::pictures::JpegPicture picture{static_cast<int>(width), static_cast<int>(height)};
    picture.samples.resize(std::size_t{width} * height * 3);
    picture.quality = 90;
    picture.progressive = progressive;
    std::minstd_rand noise(7);
    for (uint32_t y = 0; y < height; ++y) {
        PaintRow(y, width, height, noise, picture.samples.data() + std::size_t{y} * width * 3);
    }
    const std::string jpeg = drivane::pictures::EncodeJpeg(picture);
    for (const int tag : orientations) {
        const std::string tagged = drivane::pictures::WithApp1(
            jpeg, {drivane::pictures::OrientationExif(static_cast<uint16_t>(tag))});
        if (!drivane::pictures::WriteFileBytes(path + "." + std::to_string(tag), tagged)) {
            return false;
        }
    }
    return orientations.empty() ? drivane::pictures::WriteFileBytes(path, jpeg) : !jpeg.empty();
}

// A dithered 256-colour picture, as GIF photographs are.
bool WriteGif(const std::string& path, uint32_t width, uint32_t height) {
    drivane::pictures::GifFrame frame{0, 0, static_cast<int>(width), static_cast<int>(height)};
    frame.indexes.resize(std::size_t{width} * height);
    std::vector<uint8_t> rgb(std::size_t{width} * 3);
    std::minstd_rand noise(11);
    for (uint32_t y = 0; y < height; ++y) {
        PaintRow(y, width, height, noise, rgb.data());
        uint8_t* line = frame.indexes.data() + std::size_t{y} * width;
        for (uint32_t x = 0; x < width; ++x) {
            const int dither = static_cast<int>(noise() % 32);
            const int r = std::min(7, (rgb[x * 3] + dither) / 32);
            const int g = std::min(7, (rgb[x * 3 + 1] + dither) / 32);
            const int b = std::min(3, (rgb[x * 3 + 2] + dither * 2) / 64);
            line[x] = static_cast<uint8_t>(r << 5 | g << 2 | b);
        }
    }
    drivane::pictures::GifPicture picture{static_cast<int>(width), static_cast<int>(height)};
    for (int i = 0; i < 256; ++i) {
        picture.globalMap.push_back({static_cast<uint8_t>((i >> 5) * 255 / 7),
                                     static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                                     static_cast<uint8_t>((i & 3) * 255 / 3)});
    }
    picture.frames.push_back(std::move(frame));
    return drivane::pictures::WriteFileBytes(path, drivane::pictures::EncodeGif(picture));
}

// A camera's HEIC or AVIF photograph: 8-bit 4:2:0, as phones store them.
bool WriteHeif(const std::string& path, uint32_t width, uint32_t height, bool av1) {
    drivane::pictures::HeifPicture picture{static_cast<int>(width), static_cast<int>(height)};
    picture.samples.resize(std::size_t{width} * height * 3);
    picture.av1 = av1;
    picture.quality = 80;
    std::minstd_rand noise(13);
    for (uint32_t y = 0; y < height; ++y) {
        PaintRow(y, width, height, noise, picture.samples.data() + std::size_t{y} * width * 3);
    }
    return drivane::pictures::WriteFileBytes(path, drivane::pictures::EncodeHeif(picture));
}

// 8-bit RGB, as photographs and renders are saved; zlib's default level.
bool WritePng(const std::string& path, uint32_t width, uint32_t height, bool interlaced) {
    drivane::pictures::PngPicture picture{static_cast<int>(width), static_cast<int>(height)};
    picture.interlaced = interlaced;
    picture.samples.resize(std::size_t{width} * height * 3);
    std::vector<uint8_t> rgb(std::size_t{width} * 3);
    std::minstd_rand noise(13);
    for (uint32_t y = 0; y < height; ++y) {
        PaintRow(y, width, height, noise, rgb.data());
        std::copy(rgb.begin(), rgb.end(),
                  picture.samples.begin() + static_cast<std::ptrdiff_t>(y * rgb.size()));
    }
    return drivane::pictures::WriteFileBytes(path, drivane::pictures::EncodePng(picture));
}

// Lossy at quality 90, as cameras' and websites' WebP files are; or lossless, made fast.
bool WriteWebp(const std::string& path, uint32_t width, uint32_t height, bool lossless) {
    drivane::pictures::WebpPicture picture{static_cast<int>(width), static_cast<int>(height)};
    picture.lossless = lossless;
    if (lossless) {
        picture.quality = 10;
        picture.method = 0;
    }
    picture.rgba.resize(std::size_t{width} * height * 4);
    std::vector<uint8_t> rgb(std::size_t{width} * 3);
    std::minstd_rand noise(17);
    for (uint32_t y = 0; y < height; ++y) {
        PaintRow(y, width, height, noise, rgb.data());
        uint8_t* rgba = picture.rgba.data() + std::size_t{y} * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            std::copy_n(rgb.data() + x * 3, 3, rgba + x * 4);
            rgba[x * 4 + 3] = 255;
        }
    }
    return drivane::pictures::WriteFileBytes(path, drivane::pictures::EncodeWebp(picture));
}

struct Run {
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs the command under GNU time, which reports the child's peak RSS. Asking wait4 here would not do:
// posix_spawn's child carries this process's own high-water mark (the generated pictures) into ru_maxrss
// when it execs, while time's child starts from time's small one. Wall time is taken here, at a finer grain
// than time's. Standard output goes to `output` (/dev/null when empty); false when the command fails.
bool Measure(const std::string& timeTool, const std::string& report, const std::vector<std::string>& command,
             const std::string& output, Run& run) {
    std::vector<std::string> words = {timeTool, "-f", "%M", "-o", report};
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return false;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return false;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The last line of the report is %M, in KiB ("Command exited with non-zero status" may come first).
    std::ifstream in(report);
    std::string line, last;
    while (std::getline(in, line)) {
        last = line;
    }
    run.peakMegabytes = std::atof(last.c_str()) / 1024;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether our BMP holds the same pixels as djpeg's or dwebp's BMP (all 24-bit, 54-byte headers) or as the
// raw top-down RGB of gif2rgb (or pngtopnm's, after its `rawOffset` bytes of header): a fast conversion must
// also be a right one.
bool SamePixels(const std::string& ours, const std::string& theirs, bool theirsRaw, std::size_t rawOffset,
                uint32_t width, uint32_t height) {
    std::ifstream a(ours, std::ios::binary);
    std::ifstream b(theirs, std::ios::binary);
    const std::size_t stride = (std::size_t{width} * 3 + 3) / 4 * 4;
    std::vector<char> rowA(stride), rowB(stride);
    for (uint32_t y = 0; y < height; ++y) {
        // Our rows are bottom-up BGR; for raw RGB, row y of theirs is row height-1-y of ours.
        const std::size_t stored = theirsRaw ? height - 1 - y : y;
        a.seekg(static_cast<std::streamoff>(54 + stored * stride));
        a.read(rowA.data(), static_cast<std::streamsize>(stride));
        if (theirsRaw) {
            b.seekg(static_cast<std::streamoff>(rawOffset + std::size_t{y} * width * 3));
            b.read(rowB.data(), static_cast<std::streamsize>(std::size_t{width} * 3));
            for (std::size_t x = 0; x < width; ++x) {
                std::swap(rowB[x * 3], rowB[x * 3 + 2]);
            }
        } else {
            b.seekg(static_cast<std::streamoff>(54 + stored * stride));
            b.read(rowB.data(), static_cast<std::streamsize>(stride));
        }
        if (!a || !b || std::memcmp(rowA.data(), rowB.data(), std::size_t{width} * 3) != 0) {
            return false;
        }
    }
    return true;
}

// Whether our BMP `ours` (height x width) is their BMP `theirs` (width x height) turned a quarter clockwise.
bool SameTurnedRight(const std::string& ours, const std::string& theirs, uint32_t width, uint32_t height) {
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::vector<char> a = read(ours);
    const std::vector<char> b = read(theirs);
    const std::size_t strideA = (std::size_t{height} * 3 + 3) / 4 * 4;
    const std::size_t strideB = (std::size_t{width} * 3 + 3) / 4 * 4;
    if (a.size() != 54 + strideA * width || b.size() != 54 + strideB * height) {
        return false;
    }
    // Upright (x, y) shows stored (y, height - 1 - x); both files are bottom-up.
    for (uint32_t y = 0; y < width; ++y) {
        const char* rowA = a.data() + 54 + (width - 1 - y) * strideA;
        for (uint32_t x = 0; x < height; ++x) {
            const char* pixelB = b.data() + 54 + std::size_t{x} * strideB + std::size_t{y} * 3;
            if (std::memcmp(rowA + std::size_t{x} * 3, pixelB, 3) != 0) {
                return false;
            }
        }
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Case {
    std::string name;
    std::vector<std::string> ours;
    std::vector<std::string> theirs;
    std::string theirsName;
    uint32_t width;
    uint32_t height;
    bool theirsRaw;               // gif2rgb and pngtopnm write raw RGB, djpeg and dwebp a BMP
    std::string theirOutput;      // the file their picture ends up in
    bool theirsToStdout = false;  // pngtopnm writes to its standard output
    std::size_t rawOffset = 0;    // bytes of header before the raw RGB
    // heif-convert writes neither (PNG or planes of YCbCr): the HEIF decoder's pixels are checked by its
    // conformance tests instead.
    bool comparable = true;
    bool turned = false;  // ours is theirs turned a quarter clockwise
};

std::string FindTool(const char* name) {
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string path = std::string(folder) + name;
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "convert-one") == 0) {
        if (argc != 5) {
            std::fprintf(stderr, "usage: %s convert-one bmp|jpeg|gif|png|webp SOURCE TARGET\n", argv[0]);
            return 2;
        }
        return ConvertOne(argv[2], argv[3], argv[4]);
    }
    int runs = 5;
    bool keep = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--keep") == 0) {
            keep = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--keep] [--only WORD] | convert-one TYPE SOURCE TARGET\n",
                         argv[0]);
            return 2;
        }
    }
    const std::string djpeg = FindTool("djpeg");
    const std::string gif2rgb = FindTool("gif2rgb");
    const std::string pngtopnm = FindTool("pngtopnm");
    const std::string dwebp = FindTool("dwebp");
    const std::string timeTool = FindTool("time");
    const std::string heifConvert = FindTool("heif-convert");
    if (djpeg.empty() || gif2rgb.empty() || pngtopnm.empty() || dwebp.empty() || heifConvert.empty() ||
        timeTool.empty()) {
        std::fprintf(stderr,
                     "djpeg, gif2rgb, pngtopnm, dwebp, heif-convert and GNU time are needed (packages "
                     "libjpeg-turbo-progs, giflib-tools, netpbm, webp, libheif-examples, time)\n");
        return 2;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "drivane-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const auto in = [&](const char* name) { return folder + "/" + name; };

    std::printf("Generating pictures in %s ...\n", folder.c_str());
    std::fflush(stdout);
    if (!WriteJpeg(in("large.jpg"), 6000, 4000, false) || !WriteJpeg(in("hd.jpg"), 1920, 1080, false) ||
        !WriteJpeg(in("progressive.jpg"), 6000, 4000, true) || !WriteGif(in("large.gif"), 6000, 4000) ||
        !WritePng(in("large.png"), 6000, 4000, false) || !WritePng(in("interlaced.png"), 6000, 4000, true) ||
        !WriteWebp(in("large.webp"), 6000, 4000, false) ||
        !WriteWebp(in("lossless.webp"), 6000, 4000, true) ||
        !WriteHeif(in("large.heic"), 6000, 4000, false) || !WriteHeif(in("large.avif"), 6000, 4000, true) ||
        !WriteJpeg(in("photo.jpg"), 6000, 4000, false, {1, 6})) {
        std::fprintf(stderr, "cannot write the test pictures\n");
        return 1;
    }
    const std::string kPpmHeader = "P6\n6000 4000\n255\n";  // pngtopnm's, before the rows
    std::vector<Case> cases = {
        {"JPEG 6000x4000 q90",
         {self, "convert-one", "jpeg", in("large.jpg"), in("ours.bmp")},
         {djpeg, "-bmp", "-outfile", in("theirs.bmp"), in("large.jpg")},
         "djpeg -bmp",
         6000,
         4000,
         false,
         in("theirs.bmp")},
        {"JPEG 1920x1080 q90",
         {self, "convert-one", "jpeg", in("hd.jpg"), in("ours.bmp")},
         {djpeg, "-bmp", "-outfile", in("theirs.bmp"), in("hd.jpg")},
         "djpeg -bmp",
         1920,
         1080,
         false,
         in("theirs.bmp")},
        {"JPEG 6000x4000 progressive",
         {self, "convert-one", "jpeg", in("progressive.jpg"), in("ours.bmp")},
         {djpeg, "-bmp", "-outfile", in("theirs.bmp"), in("progressive.jpg")},
         "djpeg -bmp",
         6000,
         4000,
         false,
         in("theirs.bmp")},
        {"GIF 6000x4000 256 colours",
         {self, "convert-one", "gif", in("large.gif"), in("ours.bmp")},
         {gif2rgb, "-1", "-o", in("theirs.rgb"), in("large.gif")},
         "gif2rgb -1",
         6000,
         4000,
         true,
         in("theirs.rgb")},
        {"PNG 6000x4000 RGB",
         {self, "convert-one", "png", in("large.png"), in("ours.bmp")},
         {pngtopnm, in("large.png")},
         "pngtopnm",
         6000,
         4000,
         true,
         in("theirs.ppm"),
         true,
         kPpmHeader.size()},
        {"PNG 6000x4000 interlaced",
         {self, "convert-one", "png", in("interlaced.png"), in("ours.bmp")},
         {pngtopnm, in("interlaced.png")},
         "pngtopnm",
         6000,
         4000,
         true,
         in("theirs.ppm"),
         true,
         kPpmHeader.size()},
        {"WebP 6000x4000 lossy q90",
         {self, "convert-one", "webp", in("large.webp"), in("ours.bmp")},
         {dwebp, in("large.webp"), "-bmp", "-o", in("theirs.bmp")},
         "dwebp -bmp",
         6000,
         4000,
         false,
         in("theirs.bmp")},
        {"WebP 6000x4000 lossless",
         {self, "convert-one", "webp", in("lossless.webp"), in("ours.bmp")},
         {dwebp, in("lossless.webp"), "-bmp", "-o", in("theirs.bmp")},
         "dwebp -bmp",
         6000,
         4000,
         false,
         in("theirs.bmp")},
        {"JPEG 6000x4000 turned (6)",
         {self, "convert-one", "jpeg", in("photo.jpg.6"), in("ours.bmp")},
         {self, "convert-one", "jpeg", in("photo.jpg.1"), in("theirs.bmp")},
         "ours, tag 1",
         6000,
         4000,
         false,
         in("theirs.bmp"),
         false,
         0,
         true,
         true},
    };
    // heif-convert's cheapest output is the decoded planes as they are (.y4m), without the conversion to RGB
    // that ours does; its PNG output adds compression. Both are measured.
    for (const char* picture : {"large.heic", "large.avif"}) {
        for (const char* output : {"theirs.y4m", "theirs.png"}) {
            cases.push_back({std::string(std::strstr(picture, "heic") ? "HEIC" : "AVIF") + " 6000x4000 q80",
                             {self, "convert-one", "heif", in(picture), in("ours.bmp")},
                             {heifConvert, "--quiet", in(picture), in(output)},
                             std::strstr(output, "y4m") ? "heif-convert .y4m" : "heif-convert .png",
                             6000,
                             4000,
                             false,
                             in(output),
                             false,
                             0,
                             false});
        }
    }

    std::printf("Median of %d runs each, warm cache; time in seconds, peak RSS in MiB\n\n", runs);
    std::printf("%-28s %-17s %8s %8s %7s %9s %10s %7s  %s\n", "picture", "compared to", "ours s", "theirs s",
                "ratio", "ours MiB", "theirs MiB", "ratio", "same pixels");
    bool allRan = true;
    const std::string report = in("time.txt");
    for (const Case& c : cases) {
        if (c.name.find(only) == std::string::npos) {
            continue;
        }
        Run run;
        // One untimed run of each brings the files and both programs into the cache.
        const std::string theirStdout = c.theirsToStdout ? c.theirOutput : std::string();
        allRan &= Measure(timeTool, report, c.ours, {}, run) &&
                  Measure(timeTool, report, c.theirs, theirStdout, run);
        const bool same =
            !c.comparable || (c.turned ? SameTurnedRight(c.ours.back(), c.theirOutput, c.width, c.height)
                                       : SamePixels(c.ours.back(), c.theirOutput, c.theirsRaw, c.rawOffset,
                                                    c.width, c.height));
        std::vector<double> ourTimes, theirTimes, ourPeaks, theirPeaks;
        for (int i = 0; i < runs; ++i) {
            allRan &= Measure(timeTool, report, c.ours, {}, run);
            ourTimes.push_back(run.seconds);
            ourPeaks.push_back(run.peakMegabytes);
            allRan &= Measure(timeTool, report, c.theirs, theirStdout, run);
            theirTimes.push_back(run.seconds);
            theirPeaks.push_back(run.peakMegabytes);
        }
        const double ourTime = Median(ourTimes), theirTime = Median(theirTimes);
        const double ourPeak = Median(ourPeaks), theirPeak = Median(theirPeaks);
        std::printf("%-28s %-17s %8.3f %8.3f %6.2fx %9.1f %10.1f %6.2fx  %s\n", c.name.c_str(),
                    c.theirsName.c_str(), ourTime, theirTime, ourTime / theirTime, ourPeak, theirPeak,
                    ourPeak / theirPeak,
                    !c.comparable ? "n/a"
                    : same        ? "yes"
                                  : "NO");
        std::fflush(stdout);
        allRan &= same;
    }
    if (!keep) {
        std::filesystem::remove_all(folder);
    }
    if (!allRan) {
        std::fprintf(stderr, "\nsome conversions failed\n");
        return 1;
    }
    return 0;
}
