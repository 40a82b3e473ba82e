/*
 * Resamples a picture to another size from rows handed in one at a time, in any order. The
 * constructor builds weight tables for both axes; Add applies the horizontal one at once and
 * passes the row to one of two vertical paths, running sums per result row or kept source rows.
 * Both end in Finish, which emits a result row once its last source row is in, so results can come
 * out of order too. A wrong row, or too many waiting, makes the object fail for good.
 */
#include "wallpaper/desktop/StretchedRows.h"

#include <algorithm>

namespace drivane {

StretchedRows::Axis StretchedRows::MakeAxis(int source, int target) {
    Axis axis;
    axis.first.resize(static_cast<std::size_t>(target));
    axis.count.resize(static_cast<std::size_t>(target));
    axis.offset.resize(static_cast<std::size_t>(target));
    const auto add = [&axis](int j, int first, std::initializer_list<uint32_t> weights) {
        const auto index = static_cast<std::size_t>(j);
        axis.first[index] = first;
        axis.count[index] = static_cast<int>(weights.size());
        axis.offset[index] = static_cast<int>(axis.weights.size());
        axis.weights.insert(axis.weights.end(), weights);
    };
    const int64_t n = source;
    const int64_t m = target;
    if (n >= m) {
        // Measured in units of 1/(n m): source pixel i covers [i m, (i + 1) m), result pixel j covers
        // [j n, (j + 1) n), so every weight is the length of an overlap and they add up to n.
        axis.total = static_cast<uint32_t>(n);
        // Shrinking 3 pixels to 2 gives result pixel 0 the range [0, 3) and source pixels of
        // length 2, so its weights are 2 and 1; pixel 1 gets 1 and 2. Both add up to 3.
        for (int64_t j = 0; j < m; ++j) {
            const int64_t begin = j * n;
            const int64_t end = begin + n;
            const int64_t firstSource = begin / m;
            // The end is exclusive. Without the - 1, a range ending exactly on a pixel border
            // would take in one more pixel with weight 0, and for the last result pixel that one
            // lies outside the source.
            const int64_t lastSource = (end - 1) / m;
            axis.first[static_cast<std::size_t>(j)] = static_cast<int>(firstSource);
            axis.count[static_cast<std::size_t>(j)] = static_cast<int>(lastSource - firstSource + 1);
            axis.offset[static_cast<std::size_t>(j)] = static_cast<int>(axis.weights.size());
            for (int64_t i = firstSource; i <= lastSource; ++i) {
                axis.weights.push_back(
                    static_cast<uint32_t>(std::min(end, (i + 1) * m) - std::max(begin, i * m)));
            }
        }
        return axis;
    }
    // Pixel centres line up: result pixel j sits at source position s = (j + 1/2) n / m - 1/2, here counted
    // in units of 1/(2m) as (2j + 1) n - m. The weights add up to 2m; the edges repeat the outer pixels.
    axis.total = static_cast<uint32_t>(2 * m);
    for (int64_t j = 0; j < m; ++j) {
        const int64_t position = (2 * j + 1) * n - m;
        const int i = position <= 0 ? 0 : static_cast<int>(position / (2 * m));
        const int64_t fraction = position <= 0 ? 0 : position - i * 2 * m;
        // One weight is enough on an exact hit or at the far edge, where pixel i + 1 would not
        // exist. Growing 2 to 4 gives positions -2, 2, 6 and 10 in eighths: pixel 0 alone, then
        // weights 6 and 2, then 2 and 6, then pixel 1 alone.
        if (fraction == 0 || i >= n - 1) {
            add(static_cast<int>(j), std::min(i, source - 1), {static_cast<uint32_t>(2 * m)});
        } else {
            add(static_cast<int>(j), i,
                {static_cast<uint32_t>(2 * m - fraction), static_cast<uint32_t>(fraction)});
        }
    }
    return axis;
}

StretchedRows::StretchedRows(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
    : sourceHeight_(sourceHeight),
      targetWidth_(targetWidth),
      targetHeight_(targetHeight),
      across_(MakeAxis(sourceWidth, targetWidth)),
      down_(MakeAxis(sourceHeight, targetHeight)),
      firstTarget_(static_cast<std::size_t>(sourceHeight), targetHeight),
      lastTarget_(static_cast<std::size_t>(sourceHeight), -1),
      seen_(static_cast<std::size_t>(sourceHeight)),
      resampled_(static_cast<std::size_t>(targetWidth) * 3),
      finished_(static_cast<std::size_t>(targetWidth)) {
    if (Growing()) {
        uses_.assign(static_cast<std::size_t>(sourceHeight), 0);
        sums_.resize(resampled_.size());
    }
    // Turns the vertical table round: from the source rows each result row needs to the range of
    // result rows each source row feeds. The starting values, targetHeight and -1, form an empty
    // range that marks a row nothing uses.
    for (int j = 0; j < targetHeight; ++j) {
        const auto index = static_cast<std::size_t>(j);
        for (int k = 0; k < down_.count[index]; ++k) {
            const auto y = static_cast<std::size_t>(down_.first[index] + k);
            firstTarget_[y] = std::min(firstTarget_[y], j);
            lastTarget_[y] = std::max(lastTarget_[y], j);
            if (Growing()) {
                ++uses_[y];
            }
        }
    }
}

// Failure is final: later calls to Add return false at once, and the buffered rows are released.
// Rows already emitted are not taken back.
void StretchedRows::Fail() {
    failed_ = true;
    waiting_.clear();
    spare_.clear();
    held_.clear();
    spareHeld_.clear();
}

bool StretchedRows::Add(int y, const uint32_t* pixels, const Emit& emit) {
    if (failed_) {
        return false;
    }
    if (y < 0 || y >= sourceHeight_ || seen_[static_cast<std::size_t>(y)]) {
        Fail();
        return false;
    }
    seen_[static_cast<std::size_t>(y)] = true;
    if (firstTarget_[static_cast<std::size_t>(y)] > lastTarget_[static_cast<std::size_t>(y)]) {
        return true;  // no row of the result uses it
    }

    // Across first: the row shrinks (or grows) to the result's width, as weighted sums.
    uint32_t* out = resampled_.data();
    // The weights lie in the order of the result pixels, so one pointer runs through the whole
    // table without the offsets. A sum is at most 255 * across_.total, which fits 32 bits while
    // that total is below about 16.8 million.
    const uint32_t* weight = across_.weights.data();
    for (int x = 0; x < targetWidth_; ++x, out += 3) {
        const auto index = static_cast<std::size_t>(x);
        const uint32_t* in = pixels + across_.first[index];
        const uint32_t* const end = in + across_.count[index];
        uint32_t red = 0;
        uint32_t green = 0;
        uint32_t blue = 0;
        for (; in != end; ++weight, ++in) {
            red += *weight * (*in >> 16 & 0xFF);
            green += *weight * (*in >> 8 & 0xFF);
            blue += *weight * (*in & 0xFF);
        }
        out[0] = red;
        out[1] = green;
        out[2] = blue;
    }
    return Growing() ? AddToHeld(y, emit) : AddToWaiting(y, emit);
}

// Adds the row's share to every result row it feeds. Shrinking 3 rows to 2, row 0 opens result 0
// with one row still missing; row 1 completes it and opens result 1, which row 2 completes.
bool StretchedRows::AddToWaiting(int y, const Emit& emit) {
    for (int j = firstTarget_[static_cast<std::size_t>(y)]; j <= lastTarget_[static_cast<std::size_t>(y)];
         ++j) {
        const auto index = static_cast<std::size_t>(j);
        auto [entry, added] = waiting_.try_emplace(j);
        Waiting& row = entry->second;
        if (added) {
            if (waiting_.size() > kMaxWaitingRows) {
                Fail();
                return false;
            }
            if (!spare_.empty()) {
                row.sums = std::move(spare_.back());
                spare_.pop_back();
                // A reused buffer still holds the sums of a row already emitted.
                std::fill(row.sums.begin(), row.sums.end(), 0);
            } else {
                row.sums.assign(resampled_.size(), 0);
            }
            row.missing = down_.count[index];
        }
        const uint64_t share =
            down_.weights[static_cast<std::size_t>(down_.offset[index] + y - down_.first[index])];
        uint64_t* sum = row.sums.data();
        for (const uint32_t value : resampled_) {
            *sum++ += share * value;
        }
        if (--row.missing == 0) {
            Finish(j, row.sums.data(), emit);
            spare_.push_back(std::move(row.sums));
            waiting_.erase(entry);
        }
    }
    return true;
}

// The row may hold old values; AddToHeld overwrites all of it, so it is not cleared.
std::vector<uint32_t> StretchedRows::TakeSpareRow() {
    if (spareHeld_.empty()) {
        return std::vector<uint32_t>(resampled_.size());
    }
    std::vector<uint32_t> row = std::move(spareHeld_.back());
    spareHeld_.pop_back();
    return row;
}

// Keeps the source row itself until every result row that needs it is out. Growing 2 rows to 4,
// row 0 yields result 0 and stays; row 1 then yields results 1, 2 and 3, and row 0 is released
// after result 2.
bool StretchedRows::AddToHeld(int y, const Emit& emit) {
    if (held_.size() >= kMaxWaitingRows) {
        Fail();
        return false;
    }
    std::vector<uint32_t>& kept = held_[y] = TakeSpareRow();
    std::copy(resampled_.begin(), resampled_.end(), kept.begin());
    for (int j = firstTarget_[static_cast<std::size_t>(y)]; j <= lastTarget_[static_cast<std::size_t>(y)];
         ++j) {
        const auto index = static_cast<std::size_t>(j);
        const int first = down_.first[index];
        const int count = down_.count[index];
        bool ready = true;
        for (int k = 0; k < count && ready; ++k) {
            ready = held_.count(first + k) != 0;
        }
        // Row y has only just arrived, so a result row found ready here was not ready before and
        // cannot be emitted twice.
        if (!ready) {
            continue;
        }
        std::fill(sums_.begin(), sums_.end(), 0);
        for (int k = 0; k < count; ++k) {
            const uint64_t share = down_.weights[static_cast<std::size_t>(down_.offset[index] + k)];
            uint64_t* sum = sums_.data();
            for (const uint32_t value : held_.at(first + k)) {
                *sum++ += share * value;
            }
        }
        Finish(j, sums_.data(), emit);
        for (int k = 0; k < count; ++k) {
            // uses_ counts the result rows still to be made from a source row; at zero its buffer
            // goes to the spares before the entry is erased.
            if (--uses_[static_cast<std::size_t>(first + k)] == 0) {
                const auto done = held_.find(first + k);
                spareHeld_.push_back(std::move(done->second));
                held_.erase(done);
            }
        }
    }
    return true;
}

void StretchedRows::Finish(int j, const uint64_t* sums, const Emit& emit) {
    // The sums stay below 2^53, so a double holds them exactly; the rounding is the same whatever order the
    // rows came in, and whether they waited as sums or as held rows.
    const double scale = 1.0 / static_cast<double>(uint64_t{across_.total} * down_.total);
    const auto level = [scale](uint64_t sum) {
        return std::min<uint32_t>(255, static_cast<uint32_t>(static_cast<double>(sum) * scale + 0.5));
    };
    for (uint32_t& pixel : finished_) {
        pixel = level(sums[0]) << 16 | level(sums[1]) << 8 | level(sums[2]);
        sums += 3;
    }
    ++emitted_;
    // The pointer leads to a buffer that the next finished row overwrites, so the receiver has to
    // use or copy the pixels during the call.
    emit(j, finished_.data());
}

}  // namespace drivane
