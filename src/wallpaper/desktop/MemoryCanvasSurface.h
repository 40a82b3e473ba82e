#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

#include "wallpaper/desktop/CanvasSurface.h"

namespace drivane {

// The X root's background drawn into memory instead of a server's pixmap: what the placement code writes can
// be checked without an X server. Notes every call a placement must never make.
class MemoryCanvasSurface final : public CanvasSurface {
public:
    explicit MemoryCanvasSurface(QSize screen);

    void BeginAreas(const std::vector<QRect>& areas) override;
    void BeginTile(QSize size) override;
    void PutRow(std::size_t area, int y, const uint32_t* pixels) override;
    // Whether every row of every area came exactly once (and nothing was misused); then repeats the tile.
    bool Finish() override;

    // The screen after Finish, 0x00RRGGBB.
    uint32_t Pixel(int x, int y) const { return screen_[Index(x, y)]; }
    // How many rows wrote the pixel: for a tiled screen, the tile's pixel it shows.
    int TimesWritten(int x, int y) const { return written_[Index(x, y)]; }
    // The first wrong call, when any: a second Begin, an area outside the screen, a row outside its area
    // or written twice, a row before Begin or after Finish.
    const std::string& Misuse() const { return misuse_; }

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width()) +
               static_cast<std::size_t>(x);
    }
    void Misused(std::string what);

    QSize size_;
    std::vector<uint32_t> screen_;
    std::vector<int> written_;
    std::vector<QRect> areas_;
    std::vector<std::vector<int>> rowsPut_;  // per area, per row: how often it came
    std::vector<uint32_t> tile_;
    bool tiled_ = false;
    bool begun_ = false;
    bool finished_ = false;
    std::string misuse_;
};

}  // namespace drivane
