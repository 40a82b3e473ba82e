#pragma once

// What the conformance tests over the third-party picture suites in ../shared/corpora share (see its
// README.md for what each folder promises). Each test skips itself when its folder is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ConvertFixture.h"

namespace drivane::test {

namespace fs = std::filesystem;

inline const fs::path kCorpora = DRIVANE_CORPORA_DIR;

#define REQUIRE_CORPUS(folder)                                                                     \
    if (!fs::is_directory(kCorpora / (folder))) {                                                  \
        GTEST_SKIP() << "the picture suite " << (kCorpora / (folder)).string() << " is not there"; \
    }

inline std::vector<fs::path> FilesIn(const fs::path& folder, const std::set<std::string>& extensions) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && extensions.count(entry.path().extension().string()) > 0) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline PictureType TypeOf(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".gif") {
        return PictureType::Gif;
    }
    if (extension == ".heic" || extension == ".heif" || extension == ".avif") {
        return PictureType::Heif;
    }
    return extension == ".bmp" ? PictureType::Bmp : PictureType::Jpeg;
}

// Largest per-channel difference between two pictures, or -1 when their sizes differ or one is unreadable.
inline int MaxDifference(const QImage& ours, const QImage& reference) {
    if (ours.isNull() || reference.isNull() || ours.size() != reference.size()) {
        return -1;
    }
    const QImage a = ours.convertToFormat(QImage::Format_RGB888);
    const QImage b = reference.convertToFormat(QImage::Format_RGB888);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x) {
            worst = std::max(worst, std::abs(p[x] - q[x]));
        }
    }
    return worst;
}

inline QImage Load(const fs::path& file) {
    return QImage(QString::fromStdString(file.string()));
}

class CorporaTest : public ConvertTest {
protected:
    // Converts `file`; on failure the error must name it and no target may be left. Returns the message,
    // empty on success (when the output must also be a well-formed BMP).
    std::string Outcome(const fs::path& file, PictureType type) {
        try {
            ConvertPicture(file.string(), type, target());
        } catch (const EPictureError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("Cannot read picture " + file.string() + ": ", 0), 0u) << message;
            EXPECT_NE(access(target().c_str(), F_OK), 0) << file << " left a target behind";
            return message.empty() ? "?" : message;
        }
        BmpFile bmp;
        EXPECT_TRUE(ReadBmp(target(), bmp)) << file;
        return {};
    }

    // Every file converts or is refused; `mustFail` names those that must be refused.
    void NoCrashes(const fs::path& folder, const std::set<std::string>& mustFail = {}) {
        int converted = 0;
        int refused = 0;
        for (const fs::path& file :
             FilesIn(folder, {".bmp", ".gif", ".jpg", ".jpeg", ".heic", ".heif", ".avif"})) {
            const bool failed = !Outcome(file, TypeOf(file)).empty();
            (failed ? refused : converted)++;
            if (mustFail.count(file.filename().string()) > 0) {
                EXPECT_TRUE(failed) << file << " must be refused";
            }
        }
        std::printf("[ INFO     ] %s: %d converted, %d refused\n", folder.string().c_str(), converted,
                    refused);
        EXPECT_GT(converted + refused, 0);
    }
};

}  // namespace drivane::test
