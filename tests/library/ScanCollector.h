#pragma once

#include <string>
#include <vector>

#include "library/DirectoryScan.h"

namespace drivane::test {

// A scan target that takes every picture type unless told otherwise and keeps the candidates in the order the
// walker hands them over.
class ScanCollector : public ScanTarget {
public:
    bool IsBmpEnabled() const override { return bmp; }
    bool IsJpgEnabled() const override { return jpg; }
    bool IsGifEnabled() const override { return gif; }
    bool IsPngEnabled() const override { return png; }
    bool IsWebpEnabled() const override { return webp; }
    bool IsHeicEnabled() const override { return heic; }
    void AddCandidate(const std::string& path) override { found.push_back(path); }

    bool bmp = true, jpg = true, gif = true, png = true, webp = true, heic = true;
    std::vector<std::string> found;
};

}  // namespace drivane::test
