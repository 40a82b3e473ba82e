// Qt's headers come before Xlib's, whose macros (None, Bool) clash with Qt's names.
#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DesktopSession.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "support/Process.h"
#include "support/TempHome.h"
#include "support/XSession.h"
#include "wallpaper/ActiveDesktop.h"
#include "wallpaper/ApplyWallpaper.h"
#include "wallpaper/convert/PictureConverter.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xrandr.h>

namespace drivane {
namespace {

using test::ScopedEnvironment;
using test::TempHome;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

int g_errors = 0;
int CountError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A 24-bit picture in which every pixel differs from its neighbours, so any shift shows.
QImage Pattern(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb((x * 5 + 1) % 256, (y * 7 + 2) % 256, (x * 3 + y * 11 + 3) % 256));
        }
    }
    return picture;
}

// Four plain quarters: red, green / blue, white.
QImage Quarters(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::white);
    return picture;
}

class X11Root : public ::testing::Test {
protected:
    // One bare server for the suite (no window manager: nothing here maps a window). A static owner, so
    // the server also stops when Xlib ends the process with exit() on a broken connection.
    static void SetUpTestSuite() {
        test::SessionOptions options;
        options.windowManager = false;
        options.screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
        server_ = std::make_unique<test::XSession>(options);
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->Started()) {
            GTEST_SKIP() << server_->Failure();
        }
        environment_.Set("DISPLAY", server_->Display());
        environment_.Set("WAYLAND_DISPLAY", "");
        environment_.Set("XDG_CURRENT_DESKTOP", "");
        display_.reset(XOpenDisplay(server_->Display().c_str()));
        ASSERT_NE(display_, nullptr);
        root_ = DefaultRootWindow(display_.get());
    }

    // Stores the picture (as a BMP, unless `existing` names one) and the placement, and refreshes.
    bool Show(const QImage& picture, bool tile, bool stretch, const std::string& existing = {},
              StretchMode mode = StretchMode::Exactly) {
        const std::string bitmap = existing.empty() ? home_.file("wallpaper.bmp") : existing;
        if (existing.empty()) {
            test::SaveBitmap(picture, bitmap);
        }
        const auto wallpaper = MakeLinuxDesktopWallpaper();
        EXPECT_TRUE(wallpaper->SetWallpaperFile(bitmap));
        wallpaper->SetWallpaperTile(tile);
        wallpaper->SetWallpaperStretch(stretch, mode);
        return wallpaper->RefreshDesktopWallpaper();
    }

    // What the root window shows.
    QImage RootPixels() {
        XImage* image = XGetImage(display_.get(), root_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        EXPECT_NE(image, nullptr);
        QImage pixels(kWidth, kHeight, QImage::Format_RGB32);
        if (image == nullptr) {
            return pixels;
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                pixels.setPixel(x, y, 0xff000000u | (XGetPixel(image, x, y) & 0xffffffu));
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    std::optional<Pixmap> PixmapProperty(const char* name) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_.get(), root_, XInternAtom(display_.get(), name, False), 0, 1, False,
                           AnyPropertyType, &type, &format, &items, &after, &data);
        std::optional<Pixmap> pixmap;
        if (data != nullptr && type == XA_PIXMAP && format == 32 && items == 1) {
            pixmap = *reinterpret_cast<unsigned long*>(data);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return pixmap;
    }

    void SetPixmapProperty(const char* name, Pixmap pixmap) {
        XChangeProperty(display_.get(), root_, XInternAtom(display_.get(), name, False), XA_PIXMAP, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pixmap), 1);
        XSync(display_.get(), False);
    }

    // Whether the server still holds the pixmap.
    bool Exists(Pixmap pixmap) {
        XErrorHandler previous = XSetErrorHandler(&CountError);
        g_errors = 0;
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        const Status status =
            XGetGeometry(display_.get(), pixmap, &root, &x, &y, &width, &height, &border, &depth);
        XSync(display_.get(), False);
        XSetErrorHandler(previous);
        return status != 0 && g_errors == 0;
    }

    static inline std::unique_ptr<test::XSession> server_;
    TempHome home_;
    ScopedEnvironment environment_;
    DisplayPtr display_;
    Window root_ = 0;
};

// Places `picture` with its top-left corner at (left, top) of a black root-sized image.
QImage OnBlack(const QImage& picture, const std::vector<QPoint>& corners) {
    QImage expected(kWidth, kHeight, QImage::Format_RGB32);
    expected.fill(Qt::black);
    QPainter painter(&expected);
    for (const QPoint& corner : corners) {
        painter.drawImage(corner, picture);
    }
    return expected;
}

// The first pixel where two images differ, for a readable failure.
std::string FirstDifference(const QImage& actual, const QImage& expected) {
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return "(" + std::to_string(x) + "," + std::to_string(y) +
                       "): " + QColor(actual.pixel(x, y)).name().toStdString() + " instead of " +
                       QColor(expected.pixel(x, y)).name().toStdString();
            }
        }
    }
    return "";
}

TEST_F(X11Root, TileRepeatsThePictureFromTheOrigin) {
    // 48x35 does not divide 320x240: the right and bottom tiles are cut.
    const QImage picture = Pattern(48, 35);
    ASSERT_TRUE(Show(picture, true, false));
    QImage expected(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            expected.setPixel(x, y, picture.pixel(x % 48, y % 35));
        }
    }
    EXPECT_EQ(FirstDifference(RootPixels(), expected), "");
}

TEST_F(X11Root, TileWinsOverStretch) {
    const QImage picture = Pattern(48, 35);
    ASSERT_TRUE(Show(picture, true, true));
    const QImage root = RootPixels();
    EXPECT_EQ(root.pixel(48 + 5, 35 + 7), picture.pixel(5, 7));
    EXPECT_EQ(root.pixel(319, 239), picture.pixel(319 % 48, 239 % 35));
}

TEST_F(X11Root, CentreOverBlackInAnyBitmapDepth) {
    const QImage small = Pattern(48, 35);
    // (320 - 48) / 2 = 136, (240 - 35) / 2 = 102
    EXPECT_TRUE(Show(small, false, false));
    EXPECT_EQ(FirstDifference(RootPixels(), OnBlack(small, {{136, 102}})), "");

    // An 8-bit palette bitmap reads the same.
    const QImage indexed = Quarters(48, 35).convertToFormat(QImage::Format_Indexed8);
    EXPECT_TRUE(Show(indexed, false, false));
    EXPECT_EQ(
        FirstDifference(RootPixels(), OnBlack(indexed.convertToFormat(QImage::Format_RGB32), {{136, 102}})),
        "");

    // Larger than the screen: equal parts are cut on either side.
    const QImage large = Pattern(400, 300);
    EXPECT_TRUE(Show(large, false, false));
    EXPECT_EQ(FirstDifference(RootPixels(), OnBlack(large, {{-40, -30}})), "");
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// Every pixel of the area away from the quarters' seams has its quarter's colour.
void ExpectQuarters(const QImage& root, const QRect& area) {
    const QRgb colours[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(255, 255, 255)}};
    const int midX = area.x() + area.width() / 2;
    const int midY = area.y() + area.height() / 2;
    int wrong = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (std::abs(x - midX) <= 12 || std::abs(y - midY) <= 12) {
                continue;  // the smooth filter blends across the seams
            }
            const QRgb expected = colours[y < midY ? 0 : 1][x < midX ? 0 : 1];
            if (!Near(root.pixel(x, y), expected) && wrong++ == 0) {
                ADD_FAILURE() << "(" << x << "," << y << ") "
                              << QColor(root.pixel(x, y)).name().toStdString();
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(X11Root, StretchFillsTheScreen) {
    ASSERT_TRUE(Show(Quarters(40, 30), false, true));
    ExpectQuarters(RootPixels(), QRect(0, 0, kWidth, kHeight));
}

TEST_F(X11Root, StretchOfAPictureManyTimesTheScreenIsAveragedDownWhileRead) {
    // Three and a bit times the screen in each direction: blocks are averaged before the smooth scale,
    // the last partial block included.
    ASSERT_TRUE(Show(Quarters(kWidth * 3 + 2, kHeight * 3 + 1), false, true));
    ExpectQuarters(RootPixels(), QRect(0, 0, kWidth, kHeight));
}

// A 2:1 picture on the 4:3 screen, in three upright bands (red, green, blue) of 160 columns.
TEST_F(X11Root, FillCutsTheSidesAndFitLeavesBarsAboveAndBelow) {
    QImage bands(480, 240, QImage::Format_RGB32);
    QPainter painter(&bands);
    painter.fillRect(0, 0, 160, 240, QColor(255, 0, 0));
    painter.fillRect(160, 0, 160, 240, QColor(0, 255, 0));
    painter.fillRect(320, 0, 160, 240, QColor(0, 0, 255));
    painter.end();

    // Filled: the middle 320 columns, unscaled, so exactly those pixels.
    ASSERT_TRUE(Show(bands, false, true, {}, StretchMode::Fill));
    EXPECT_EQ(FirstDifference(RootPixels(), bands.copy(80, 0, kWidth, kHeight)), "");

    // Fitted: 320 x 160 from row 40, the bands a third of the width each; black above and below.
    ASSERT_TRUE(Show(bands, false, true, {}, StretchMode::Fit));
    QImage root = RootPixels();
    for (const int y : {0, 39, 200, 239}) {
        EXPECT_EQ(root.pixel(160, y), qRgb(0, 0, 0)) << y;
    }
    EXPECT_TRUE(Near(root.pixel(100, 41), qRgb(255, 0, 0)));  // green when filled
    EXPECT_TRUE(Near(root.pixel(160, 120), qRgb(0, 255, 0)));
    EXPECT_TRUE(Near(root.pixel(300, 198), qRgb(0, 0, 255)));

    // Tiling still wins over any stretch.
    ASSERT_TRUE(Show(bands, true, true, {}, StretchMode::Fit));
    EXPECT_EQ(FirstDifference(RootPixels(), bands.copy(0, 0, kWidth, kHeight)), "");
}

// A bottom-up BMP of the four quarters (red, green / blue, white) in one of the forms the converter writes:
// paletted, 16 or 32 bits with or without masks, 24 bits. Written row by row, so large ones cost no memory.
struct BitmapForm {
    const char* name;
    uint16_t bitCount;
    std::vector<uint32_t> masks;  // red, green, blue: BI_BITFIELDS when present
};

void WriteQuarterBitmap(const std::string& path, const BitmapForm& form, int width, int height) {
    const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    const bool paletted = form.bitCount <= 8;
    const std::size_t stride = (static_cast<std::size_t>(width) * form.bitCount + 31) / 32 * 4;
    const uint32_t paletteBytes = paletted ? 4 * 4 : 0;
    const uint32_t offset = 54 + (form.masks.empty() ? 0 : 12) + paletteBytes;
    std::string header = "BM";
    const auto put32 = [&header](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            header += static_cast<char>(v >> (8 * i));
        }
    };
    const auto put16 = [&header](uint16_t v) {
        header += static_cast<char>(v);
        header += static_cast<char>(v >> 8);
    };
    put32(static_cast<uint32_t>(offset + stride * height));
    put32(0);
    put32(offset);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(form.bitCount);
    put32(form.masks.empty() ? 0 : 3);
    put32(static_cast<uint32_t>(stride * height));
    put32(2835);
    put32(2835);
    put32(paletted ? 4 : 0);
    put32(0);
    for (const uint32_t mask : form.masks) {
        put32(mask);
    }
    for (int i = 0; paletted && i < 4; ++i) {
        put32(colours[i] & 0xFFFFFF);  // blue, green, red, 0
    }
    // The value of a pixel of each quarter in this form.
    uint32_t values[4] = {};
    for (int q = 0; q < 4; ++q) {
        const QRgb c = colours[q];
        if (paletted) {
            values[q] = static_cast<uint32_t>(q);
        } else if (!form.masks.empty()) {
            for (int channel = 0; channel < 3; ++channel) {
                const uint32_t mask = form.masks[static_cast<std::size_t>(channel)];
                const int level = channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
                values[q] |= level == 255 ? mask : 0;
            }
        } else if (form.bitCount == 16) {
            values[q] = (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3;
        } else {
            values[q] = c & 0xFFFFFF;
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(header.data(), 1, header.size(), file);
    std::string row(stride, '\0');
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;
        std::fill(row.begin(), row.end(), '\0');
        for (int x = 0; x < width; ++x) {
            const uint32_t value = values[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            const std::size_t bit = static_cast<std::size_t>(x) * form.bitCount;
            if (form.bitCount < 8) {
                row[bit / 8] = static_cast<char>(row[bit / 8] | value << (8 - form.bitCount - bit % 8));
            } else {
                for (int b = 0; b < form.bitCount / 8; ++b) {
                    row[bit / 8 + static_cast<std::size_t>(b)] = static_cast<char>(value >> (8 * b));
                }
            }
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
}

TEST_F(X11Root, EveryBitmapTheConverterWritesIsShownAtAnySize) {
    const BitmapForm forms[] = {
        {"4-bit", 4, {}},
        {"8-bit", 8, {}},
        {"16-bit 5-5-5", 16, {}},
        {"16-bit masks 5-6-5", 16, {0xF800, 0x07E0, 0x001F}},
        {"24-bit", 24, {}},
        {"32-bit", 32, {}},
        {"32-bit masks", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    };
    const std::string bitmap = home_.file("wallpaper.bmp");
    for (const BitmapForm& form : forms) {
        SCOPED_TRACE(form.name);
        WriteQuarterBitmap(bitmap, form, 60, 44);
        const auto wallpaper = MakeLinuxDesktopWallpaper();
        ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));
        wallpaper->SetWallpaperTile(false);
        wallpaper->SetWallpaperStretch(true, StretchMode::Exactly);
        ASSERT_TRUE(wallpaper->RefreshDesktopWallpaper());
        ExpectQuarters(RootPixels(), QRect(0, 0, kWidth, kHeight));
    }
    // Past Qt's image reader's 128 MB allocation limit once expanded to 32 bits a pixel: an 8-bit
    // 6000 x 6000 and a 32-bit 8200 x 8200 bitmap, as the converter writes them from such BMPs.
    for (const auto& [form, side] : {std::pair{forms[1], 6000}, std::pair{forms[6], 8200}}) {
        SCOPED_TRACE(form.name);
        WriteQuarterBitmap(bitmap, form, side, side);
        const auto wallpaper = MakeLinuxDesktopWallpaper();
        ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));
        ASSERT_TRUE(wallpaper->RefreshDesktopWallpaper());
        ExpectQuarters(RootPixels(), QRect(0, 0, kWidth, kHeight));
    }
    std::remove(bitmap.c_str());
}

TEST_F(X11Root, ABitmapThatCannotBeReadIsReportedAndTheBackgroundKept) {
    ASSERT_TRUE(Show(Quarters(40, 30), false, true));
    const QImage before = RootPixels();
    const std::string bitmap = home_.file("wallpaper.bmp");
    WriteQuarterBitmap(bitmap, {"8-bit", 8, {}}, 60, 44);
    const auto wallpaper = MakeLinuxDesktopWallpaper();
    ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));
    ASSERT_EQ(truncate(bitmap.c_str(), 54 + 16 + 60 * 10), 0);  // most rows missing
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
    EXPECT_EQ(FirstDifference(RootPixels(), before), "");
}

// Two side-by-side RandR monitors for the length of a test; the screen's own output goes to the left one,
// so the server's automatic whole-screen monitor gives way.
class TwoMonitors {
public:
    TwoMonitors(Display* display, Window root) : display_(display), root_(root) {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        if (resources == nullptr || resources->noutput < 1) {
            if (resources != nullptr) {
                XRRFreeScreenResources(resources);
            }
            return;
        }
        const RROutput output = resources->outputs[0];
        XRRFreeScreenResources(resources);
        Add("DRIVANE-LEFT", 0, &output, 1);
        Add("DRIVANE-RIGHT", kWidth / 2, nullptr, 0);
        XSync(display, False);
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
        XRRFreeMonitors(monitors);
        ready_ = count == 2;
    }
    ~TwoMonitors() {
        for (const char* name : {"DRIVANE-LEFT", "DRIVANE-RIGHT"}) {
            XRRDeleteMonitor(display_, root_, XInternAtom(display_, name, False));
        }
        XSync(display_, False);
    }
    TwoMonitors(const TwoMonitors&) = delete;
    TwoMonitors& operator=(const TwoMonitors&) = delete;

    bool ready() const { return ready_; }

private:
    void Add(const char* name, int x, const RROutput* outputs, int count) {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, count);
        monitor->name = XInternAtom(display_, name, False);
        monitor->x = x;
        monitor->y = 0;
        monitor->width = kWidth / 2;
        monitor->height = kHeight;
        monitor->mwidth = 40;
        monitor->mheight = 60;
        for (int i = 0; i < count; ++i) {
            monitor->outputs[i] = outputs[i];
        }
        XRRSetMonitor(display_, root_, monitor);
        XRRFreeMonitors(monitor);
    }

    Display* display_;
    Window root_;
    bool ready_ = false;
};

TEST_F(X11Root, StretchAndCentreArePerMonitor) {
    XErrorHandler previous = XSetErrorHandler(&CountError);
    const TwoMonitors monitors(display_.get(), root_);
    XSetErrorHandler(previous);
    if (!monitors.ready()) {
        GTEST_SKIP() << "this Xvfb cannot define RandR monitors";
    }

    ASSERT_TRUE(Show(Quarters(40, 30), false, true));
    const QImage stretched = RootPixels();
    ExpectQuarters(stretched, QRect(0, 0, kWidth / 2, kHeight));
    ExpectQuarters(stretched, QRect(kWidth / 2, 0, kWidth / 2, kHeight));

    // (160 - 48) / 2 = 56 on each half
    const QImage picture = Pattern(48, 35);
    ASSERT_TRUE(Show(picture, false, false));
    EXPECT_EQ(FirstDifference(RootPixels(), OnBlack(picture, {{56, 102}, {216, 102}})), "");
}

// Each monitor's own picture in its own area of the root, whatever RandR says of the monitors: a landscape
// monitor above a part of the root no monitor shows, and a portrait one beside it.
TEST_F(X11Root, EachMonitorShowsItsOwnPictureInItsArea) {
    const QImage wide = Pattern(48, 36);
    const QImage tall = Quarters(30, 50);
    const std::string wideBitmap = home_.file("wide.bmp");
    const std::string tallBitmap = home_.file("tall.bmp");
    test::SaveBitmap(wide, wideBitmap);
    test::SaveBitmap(tall, tallBitmap);
    const auto wallpaper = MakeLinuxDesktopWallpaper();
    ASSERT_TRUE(wallpaper->SetWallpaperFile(wideBitmap));
    wallpaper->SetWallpaperTile(false);
    wallpaper->SetWallpaperStretch(false, StretchMode::Exactly);
    wallpaper->SetMonitorWallpapers(
        {{"WIDE", QRect(0, 0, 200, 120), wideBitmap}, {"TALL", QRect(200, 0, 120, 240), tallBitmap}});
    ASSERT_TRUE(wallpaper->RefreshDesktopWallpaper());

    QImage expected = OnBlack(wide, {{76, 42}});
    QPainter(&expected).drawImage(QPoint(245, 95), tall);
    EXPECT_EQ(FirstDifference(RootPixels(), expected), "");
}

TEST_F(X11Root, EachChangeFreesTheLastBackground) {
    ASSERT_TRUE(Show(Pattern(8, 8), false, false));
    const std::optional<Pixmap> first = PixmapProperty("_XROOTPMAP_ID");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), first);
    EXPECT_TRUE(Exists(*first)) << "the background outlives the connection that made it";

    ASSERT_TRUE(Show(Pattern(8, 8), true, false));
    const std::optional<Pixmap> second = PixmapProperty("_XROOTPMAP_ID");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, first);
    EXPECT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), second);
    EXPECT_FALSE(Exists(*first));
    EXPECT_TRUE(Exists(*second));

    // Both properties naming a pixmap that is already gone: the kill fails quietly and the change goes on.
    SetPixmapProperty("_XROOTPMAP_ID", *first);
    SetPixmapProperty("ESETROOT_PMAP_ID", *first);
    ASSERT_TRUE(Show(Pattern(8, 8), false, false));
    const std::optional<Pixmap> third = PixmapProperty("_XROOTPMAP_ID");
    ASSERT_TRUE(third.has_value());
    EXPECT_TRUE(Exists(*third));
    // The second was no longer named, so it was left alone; it is retained by the server until killed.
    if (Exists(*second)) {
        XKillClient(display_.get(), *second);
        XSync(display_.get(), False);
    }
}

TEST_F(X11Root, LeavesAPixmapAloneWhenOnlyOnePropertyNamesIt) {
    // Another program's background, kept by the server after its client left.
    DisplayPtr other(XOpenDisplay(server_->Display().c_str()));
    ASSERT_NE(other, nullptr);
    const Pixmap foreign = XCreatePixmap(other.get(), root_, 4, 4, 24);
    XSetCloseDownMode(other.get(), RetainPermanent);
    other.reset();
    SetPixmapProperty("_XROOTPMAP_ID", foreign);
    SetPixmapProperty("ESETROOT_PMAP_ID", foreign + 1);

    ASSERT_TRUE(Show(Pattern(8, 8), false, false));
    ASSERT_TRUE(Exists(foreign));
    XKillClient(display_.get(), foreign);
    XSync(display_.get(), False);
}

// A change as the program makes it, on a desktop whose bitmap is emptied just before the refresh that ends
// the change: only a picture drawn from the converter's own rows can be shown then. The complete bitmap is
// kept aside first, and `atRefresh` sees the moment the desktop is told.
class BitmapGoneAtRefresh final : public DesktopWallpaper, public ActiveDesktop, public ApplyTarget {
public:
    // With an empty `kept`, the bitmap stays as it is.
    explicit BitmapGoneAtRefresh(std::string kept) : kept_(std::move(kept)) {}

    bool SetWallpaperFile(const std::string& path) override { return inner_->SetWallpaperFile(path); }
    void SetWallpaperTile(bool tile) override { inner_->SetWallpaperTile(tile); }
    void SetWallpaperStretch(bool stretch, StretchMode mode) override {
        inner_->SetWallpaperStretch(stretch, mode);
    }
    bool RefreshDesktopWallpaper() override {
        plainRefreshes++;
        return inner_->RefreshDesktopWallpaper();
    }
    std::unique_ptr<convert::RowSink> GatherPictureRows(bool tile, bool stretch, StretchMode mode) override {
        return inner_->GatherPictureRows(tile, stretch, mode);
    }
    bool RefreshDesktopWallpaperFrom(convert::RowSink& gathered) override {
        if (atRefresh) {
            atRefresh();
        }
        if (!kept_.empty()) {
            const std::string bitmap = paths::ConvertedBitmapPath();
            std::filesystem::copy_file(bitmap, kept_, std::filesystem::copy_options::overwrite_existing);
            EXPECT_EQ(truncate(bitmap.c_str(), 54), 0);
        }
        shown = inner_->RefreshDesktopWallpaperFrom(gathered);
        return shown;
    }
    std::string TakeFailureReport() override { return inner_->TakeFailureReport(); }

    bool Available() const override { return false; }
    void ActiveDesktopSetWallpaper() override {}
    void ActiveDesktopApplyChanges() override {}
    void SetImageLabels(const QString&, const QString&) override {}
    void SetTimeLabel(const QString&) override {}
    void SetLastChangeTime(TDateTime) override {}

    std::function<void()> atRefresh;
    int plainRefreshes = 0;
    bool shown = false;

private:
    std::unique_ptr<DesktopWallpaper> inner_ = MakeLinuxDesktopWallpaper();
    std::string kept_;
};

class X11RootChange : public X11Root {
protected:
    void Change(const std::string& picture, bool tile, bool stretch, BitmapGoneAtRefresh& desktop) {
        IniFile settings(paths::SettingsFilePath());
        settings.WriteBool("DRIVANE", "TILE", tile);
        settings.WriteBool("DRIVANE", "STRETCH", stretch);
        ApplyWallpaper(picture, desktop, {desktop, desktop, clock_});
    }

    SystemClock clock_;
};

TEST_F(X11RootChange, DrawsFromTheConvertersRowsWhatTheBitmapReadBackWouldShow) {
    QImage photo = Pattern(400, 300);
    QPainter(&photo).fillRect(50, 40, 120, 90, Qt::yellow);
    const std::string jpeg = home_.file("photo.jpg");  // rows come top-down
    ASSERT_TRUE(photo.save(QString::fromStdString(jpeg), "JPG", 95));
    const std::string large = home_.file("large.bmp");  // bottom-up, shrunk
    test::SaveBitmap(Pattern(700, 500), large);
    const std::string indexed = home_.file("indexed.bmp");  // palette, grown
    test::SaveBitmap(Quarters(60, 44).convertToFormat(QImage::Format_Indexed8), indexed);
    const std::string kept = home_.file("kept.bmp");

    for (const std::string& picture : {jpeg, large, indexed}) {
        for (const auto& [tile, stretch] :
             {std::pair{false, true}, std::pair{false, false}, std::pair{true, false}}) {
            SCOPED_TRACE(picture + (tile ? " tiled" : stretch ? " stretched" : " centred"));
            ASSERT_TRUE(Show(Pattern(8, 8), false, false));
            const QImage before = RootPixels();
            BitmapGoneAtRefresh desktop(kept);
            desktop.atRefresh = [&] {
                // The bitmap is in place and complete, and the root still shows the old picture.
                QImage bitmap(QString::fromStdString(paths::ConvertedBitmapPath()), "BMP");
                EXPECT_FALSE(bitmap.isNull());
                EXPECT_EQ(FirstDifference(RootPixels(), before), "");
            };
            Change(picture, tile, stretch, desktop);
            EXPECT_EQ(desktop.plainRefreshes, 0);
            ASSERT_TRUE(desktop.shown);
            const QImage onePass = RootPixels();
            EXPECT_NE(FirstDifference(onePass, before), "");

            ASSERT_TRUE(Show(QImage(), tile, stretch, kept));
            EXPECT_EQ(FirstDifference(onePass, RootPixels()), "");
        }
    }
}

// A run-length bitmap of 16 x 12 whose data skips rows 4 to 7 (counted from the top): they keep colour 0
// of its table, blue here, which the rows the canvas got never show.
std::string SkippingRunLengthBitmap() {
    std::string bytes = "BM";
    const auto put32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes += static_cast<char>(v >> (8 * i));
        }
    };
    std::string data;
    for (int row = 0; row < 4; ++row) {
        data += std::string("\x10\x01\x00\x00", 4);  // 16 of colour 1, end of line
    }
    data += std::string("\x00\x02\x00\x04", 4);  // four rows up
    for (int row = 0; row < 4; ++row) {
        data += std::string("\x10\x02\x00\x00", 4);
    }
    data += std::string("\x00\x01", 2);
    const uint32_t offset = 54 + 3 * 4;
    put32(offset + static_cast<uint32_t>(data.size()));
    put32(0);
    put32(offset);
    for (const uint32_t field : {40u, 16u, 12u}) {
        put32(field);
    }
    bytes += std::string("\x01\x00\x08\x00", 4);  // one plane, 8 bits
    for (const uint32_t field : {1u, static_cast<uint32_t>(data.size()), 2835u, 2835u, 3u, 0u}) {
        put32(field);  // BI_RLE8, sizes, three colours
    }
    bytes += std::string("\xFF\x00\x00\x00\x00\xFF\x00\x00\x00\x00\xFF\x00", 12);  // blue, green, red
    return bytes + data;
}

TEST_F(X11RootChange, RowsThePictureLeavesOutAreShownAsTheBitmapHasThem) {
    const std::string picture = home_.file("skipping.bmp");
    FILE* file = std::fopen(picture.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string bytes = SkippingRunLengthBitmap();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    for (const auto& [tile, stretch] :
         {std::pair{false, true}, std::pair{false, false}, std::pair{true, false}}) {
        SCOPED_TRACE(tile ? "tiled" : stretch ? "stretched" : "centred");
        BitmapGoneAtRefresh desktop("");
        Change(picture, tile, stretch, desktop);
        ASSERT_TRUE(desktop.shown);
        const QImage changed = RootPixels();
        ASSERT_TRUE(Show(QImage(), tile, stretch, paths::ConvertedBitmapPath()));
        EXPECT_EQ(FirstDifference(changed, RootPixels()), "");
        // (320 - 16) / 2 = 152, (240 - 12) / 2 = 114: the skipped rows are blue, not the black around.
        if (!tile && !stretch) {
            EXPECT_EQ(changed.pixel(160, 114 + 5), qRgb(0, 0, 255));
        }
    }
}

// A scan of "/" finds icons, bullets and rules among its pictures: at 1280 x 800 about a third of those
// on a Debian system are 25 rows or fewer, and a stretch grows each of their rows into dozens of the
// screen's. Each such change was refused as "x11-root did not take the picture", which looked like a
// fault of a loaded machine, as those scans load it.
TEST_F(X11RootChange, PicturesAFewRowsHighAreStretchedOverTheScreen) {
    const std::string picture = home_.file("small.bmp");
    for (const QSize size : {QSize(1, 1), QSize(16, 4), QSize(300, 2), QSize(2, 7), QSize(1, 30)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QImage small(size, QImage::Format_RGB32);
        small.fill(qRgb(40, 160, 220));
        test::SaveBitmap(small, picture);
        BitmapGoneAtRefresh desktop("");
        EXPECT_NO_THROW(Change(picture, false, true, desktop));
        ASSERT_TRUE(desktop.shown);
        const QImage root = RootPixels();
        QImage expected(kWidth, kHeight, QImage::Format_RGB32);
        expected.fill(qRgb(40, 160, 220));
        EXPECT_EQ(FirstDifference(root, expected), "");
    }
}

TEST_F(X11RootChange, ADamagedPictureLeavesTheRootAsItWas) {
    ASSERT_TRUE(Show(Pattern(40, 30), false, true));
    const QImage before = RootPixels();
    const std::optional<Pixmap> background = PixmapProperty("_XROOTPMAP_ID");
    ASSERT_TRUE(background.has_value());

    const std::string jpeg = home_.file("cut.jpg");
    ASSERT_TRUE(Pattern(200, 150).save(QString::fromStdString(jpeg), "JPG"));
    ASSERT_EQ(truncate(jpeg.c_str(), static_cast<off_t>(std::filesystem::file_size(jpeg) / 2)), 0);
    for (const auto& [tile, stretch] :
         {std::pair{false, true}, std::pair{false, false}, std::pair{true, false}}) {
        BitmapGoneAtRefresh desktop(home_.file("kept.bmp"));
        EXPECT_THROW(Change(jpeg, tile, stretch, desktop), EPictureError);
        EXPECT_EQ(desktop.plainRefreshes, 0);
        EXPECT_FALSE(desktop.shown);
        EXPECT_EQ(FirstDifference(RootPixels(), before), "");
        EXPECT_EQ(PixmapProperty("_XROOTPMAP_ID"), background);
        EXPECT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), background);
        EXPECT_TRUE(Exists(*background));
    }
}

TEST_F(X11Root, ABackgroundWhoseConnectionIsOpenIsNeverFreed) {
    // A setter that has named its background and not yet closed, in this process and in another one:
    // freeing its background would cut its connection.
    const Pixmap own = XCreatePixmap(display_.get(), root_, 4, 4, 24);
    SetPixmapProperty("_XROOTPMAP_ID", own);
    SetPixmapProperty("ESETROOT_PMAP_ID", own);
    ASSERT_TRUE(Show(Pattern(8, 8), false, true));
    EXPECT_TRUE(Exists(own));
    XFreePixmap(display_.get(), own);

    const std::optional<Pixmap> before = PixmapProperty("_XROOTPMAP_ID");
    test::ChildProcess::Options options;
    options.environment["DISPLAY"] = server_->Display();
    test::ChildProcess other = test::ChildProcess::Start({DRIVANE_ROOT_SETTER, "hold", "2"}, options);
    ASSERT_TRUE(test::Eventually([&] { return PixmapProperty("ESETROOT_PMAP_ID") != before; }));
    ASSERT_TRUE(Show(Pattern(8, 8), false, true));
    EXPECT_EQ(other.WaitFor(std::chrono::seconds(10)), 0);
}

// How many clients the server holds, retained ones (whose connection has closed) included.
int ClientCount(Display* display) {
    int count = 0;
    XResClient* clients = nullptr;
    XResQueryClients(display, &count, &clients);
    XFree(clients);
    return count;
}

TEST_F(X11Root, SettersChangingAtOnceNeverCutEachOther) {
    // Two more Drivanes, changing the background a few times each, and another program's setter, all at
    // the same moment.
    QImage blue(64, 48, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    const std::string png = home_.file("blue.png");
    ASSERT_TRUE(blue.save(QString::fromStdString(png), "PNG"));
    const std::vector<std::vector<std::string>> setters = {
        {DRIVANE_ROOT_SETTER, "ff0000", "stretch", "64", "48", "10"},
        {DRIVANE_ROOT_SETTER, "00ff00", "tile", "16", "16", "10"},
        {"xwallpaper", "--stretch", png},
        {"xwallpaper", "--tile", png},
    };
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    ASSERT_TRUE(Show(Pattern(8, 8), false, false));
    const int clientsBefore = ClientCount(display_.get());
    test::ChildProcess::Options options;
    options.environment["DISPLAY"] = server_->Display();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> outputs;
        std::vector<test::ChildProcess> running;
        for (std::size_t i = 0; i < setters.size(); ++i) {
            outputs.push_back(home_.file("setter" + std::to_string(i) + ".txt"));
            options.outputFile = outputs.back();
            running.push_back(test::ChildProcess::Start(setters[i], options));
        }
        for (std::size_t i = 0; i < running.size(); ++i) {
            const std::optional<int> status = running[i].WaitFor(std::chrono::seconds(20));
            std::string said;
            if (FILE* file = std::fopen(outputs[i].c_str(), "r")) {
                char buffer[512];
                while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
                    said += buffer;
                }
                std::fclose(file);
            }
            EXPECT_EQ(status, 0) << setters[i][0] << " " << setters[i][1] << ": " << said;
        }
        // The properties, the background and what the root shows agree: one setter's picture, whole.
        const std::optional<Pixmap> named = PixmapProperty("_XROOTPMAP_ID");
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), named);
        ASSERT_TRUE(Exists(*named));
        XImage* kept = XGetImage(display_.get(), *named, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        ASSERT_NE(kept, nullptr);
        const QImage root = RootPixels();
        const QRgb shown = root.pixel(0, 0);
        EXPECT_TRUE(std::find(std::begin(colours), std::end(colours), shown) != std::end(colours))
            << QColor(shown).name().toStdString();
        int differing = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                differing +=
                    root.pixel(x, y) != shown || (0xff000000u | (XGetPixel(kept, x, y) & 0xffffffu)) != shown;
            }
        }
        XDestroyImage(kept);
        EXPECT_EQ(differing, 0);
    }
    // Each background was freed by the setter after it: what is left is the last one's, and rarely one
    // more: a setter that reads and sets without holding the server can free a background that is no
    // longer named, and leave the one named meanwhile to nobody.
    EXPECT_LE(ClientCount(display_.get()), clientsBefore + 3);
}

// Keeps a server's display number taken after the server is gone, as a running server does: its lock file
// is replaced by one naming this live process (made before the server is killed, which then leaves it in
// place). An X server that another test starts meanwhile would otherwise take the number, and the change
// would reach that server instead of finding none.
class DisplayNumberHeld {
public:
    explicit DisplayNumberHeld(const std::string& display) {
        const std::size_t colon = display.rfind(':');
        const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
        lock_ = "/tmp/.X" + number + "-lock";
        socket_ = "/tmp/.X11-unix/X" + number;
        const std::string temporary = lock_ + ".held";
        char pid[16];
        std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(::getpid()));
        test::WriteBytes(temporary, pid);
        held_ = std::rename(temporary.c_str(), lock_.c_str()) == 0;
    }
    ~DisplayNumberHeld() {
        if (held_) {
            // The killed server's socket goes too, while the number is still this process's.
            std::remove(socket_.c_str());
            std::remove(lock_.c_str());
        }
    }
    DisplayNumberHeld(const DisplayNumberHeld&) = delete;
    DisplayNumberHeld& operator=(const DisplayNumberHeld&) = delete;

private:
    std::string lock_;
    std::string socket_;
    bool held_ = false;
};

TEST_F(X11RootChange, AServerThatGoesAwayDuringAChangeIsReportedAndTheProgramGoesOn) {
    // A server of its own, stopped while the picture is converted: Xlib's default would end the process.
    test::SessionOptions options;
    options.windowManager = false;
    options.screen = "64x48x24";
    auto server = std::make_unique<test::XSession>(options);
    ASSERT_TRUE(server->Started()) << server->Failure();
    environment_.Set("DISPLAY", server->Display());
    const std::string picture = home_.file("picture.bmp");
    test::SaveBitmap(Pattern(40, 30), picture);
    for (const auto& [tile, stretch] : {std::pair{false, true}, std::pair{true, false}}) {
        BitmapGoneAtRefresh desktop("");
        std::optional<DisplayNumberHeld> held;
        desktop.atRefresh = [&] {
            held.emplace(server->Display());
            server->KillServer();
        };
        try {
            Change(picture, tile, stretch, desktop);
            ADD_FAILURE() << "the change was reported shown";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find("x11-root: "), std::string::npos) << error.what();
        }
        EXPECT_FALSE(desktop.shown);
        server = std::make_unique<test::XSession>(options);
        ASSERT_TRUE(server->Started());
        environment_.Set("DISPLAY", server->Display());
    }
}

}  // namespace
}  // namespace drivane
