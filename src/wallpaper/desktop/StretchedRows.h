#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace drivane {

// Resamples a picture to another size while its rows arrive one at a time, in any order, and gives out each
// row of the result as soon as the rows it is made of have all come: only a few rows are held, never the
// picture. Shrinking down, the rows of the result wait as weighted sums of the source rows that came; growing
// down, each row of the result needs at most two source rows, so those are held instead (a tiny picture
// stretched over a screen would otherwise leave most of the screen's rows waiting for its next row). Along an
// axis the picture shrinks on, each pixel of the result is the average of the area it covers (weighted by how
// much of each source pixel lies inside it); along an axis it grows on, it is interpolated linearly between
// the two nearest pixel centres. The weights are integers, so the result is exact and does not depend on the
// order the rows come in.
class StretchedRows {
public:
    // A finished row `y` of the result, targetWidth 0x00RRGGBB pixels, valid for the call only.
    using Emit = std::function<void(int y, const uint32_t* pixels)>;

    // Rows that may wait at once (rows of the result shrinking, source rows growing); past this, rows come in
    // an order (an interlaced picture's) that would need most of the picture in memory.
    static constexpr std::size_t kMaxWaitingRows = 32;

    // All sides at least 1.
    StretchedRows(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // Takes source row `y` (sourceWidth 0x00RRGGBB pixels). False, and nothing more is given out, for a row
    // outside the picture, a row that came before, or when too many rows of the result would wait.
    bool Add(int y, const uint32_t* pixels, const Emit& emit);
    // Whether every row of the result has been given out.
    bool Done() const { return !failed_ && emitted_ == targetHeight_; }

private:
    // Which source pixels make each pixel of the result along one axis, and with what weights.
    struct Axis {
        std::vector<int> first;         // per result pixel: its first source pixel
        std::vector<int> count;         // how many source pixels from there
        std::vector<int> offset;        // where its weights start in `weights`
        std::vector<uint32_t> weights;  // the weights of those source pixels, in order
        uint32_t total = 0;             // what the weights of every result pixel add up to
    };
    static Axis MakeAxis(int source, int target);

    struct Waiting {
        std::vector<uint64_t> sums;  // targetWidth x (red, green, blue), weighted
        int missing = 0;             // source rows still to come
    };

    bool Growing() const { return sourceHeight_ < targetHeight_; }
    void Fail();
    // Turns the weighted sums of one row of the result into pixels and gives the row out.
    void Finish(int j, const uint64_t* sums, const Emit& emit);
    // Shrinking down: adds the resampled source row `y` to the rows of the result it lies in.
    bool AddToWaiting(int y, const Emit& emit);
    // Growing down: keeps the resampled source row `y` and gives out every row of the result it completes.
    bool AddToHeld(int y, const Emit& emit);
    std::vector<uint32_t> TakeSpareRow();

    int sourceHeight_;
    int targetWidth_;
    int targetHeight_;
    Axis across_;
    Axis down_;
    // The rows of the result each source row contributes to: [firstTarget_[y], lastTarget_[y]].
    std::vector<int> firstTarget_;
    std::vector<int> lastTarget_;
    std::vector<bool> seen_;
    std::vector<uint32_t> resampled_;  // the source row being added, resampled across: targetWidth x 3
    std::map<int, Waiting> waiting_;
    std::vector<std::vector<uint64_t>> spare_;  // sums of finished rows, for reuse
    // Growing down: resampled source rows still needed, and how many rows of the result still need each.
    std::map<int, std::vector<uint32_t>> held_;
    std::vector<int> uses_;
    std::vector<std::vector<uint32_t>> spareHeld_;
    std::vector<uint64_t> sums_;  // growing down: the row of the result being made
    std::vector<uint32_t> finished_;
    int emitted_ = 0;
    bool failed_ = false;
};

}  // namespace drivane
