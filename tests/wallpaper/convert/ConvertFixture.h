#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "PictureFiles.h"
#include "support/TempHome.h"
#include "wallpaper/convert/PictureConverter.h"

namespace drivane::test {

// Writes pictures into a throwaway folder and converts them to <folder>/out.bmp.
class ConvertTest : public ::testing::Test {
protected:
    std::string Source(const std::string& bytes, const std::string& name = "picture") {
        const std::string path = home_.file(name);
        WriteBytes(path, bytes);
        return path;
    }

    std::string target() const { return home_.file("out.bmp"); }

    // Converts and reads the result; a failed conversion or a malformed BMP fails the test.
    ::testing::AssertionResult Convert(const std::string& bytes, PictureType type, BmpFile& bmp) {
        try {
            ConvertPicture(Source(bytes), type, target());
        } catch (const EPictureError& error) {
            return ::testing::AssertionFailure() << error.what();
        }
        return ReadBmp(target(), bmp);
    }

    // The conversion must fail with a message naming the source and ending in `reason`, and leave no target.
    ::testing::AssertionResult Refuses(const std::string& bytes, PictureType type,
                                       const std::string& reason) {
        const std::string source = Source(bytes);
        try {
            ConvertPicture(source, type, target());
        } catch (const EPictureError& error) {
            const std::string expected = "Cannot read picture " + source + ": " + reason;
            if (error.what() != expected) {
                return ::testing::AssertionFailure()
                       << "message \"" << error.what() << "\", expected \"" << expected << "\"";
            }
            if (access(target().c_str(), F_OK) == 0) {
                return ::testing::AssertionFailure() << "a target was left behind";
            }
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "converted without an error";
    }

    TempHome home_;
};

}  // namespace drivane::test
