/*
 * Checks how a wallpaper change reaches GNOME, Cinnamon and MATE through their GSettings keys. The
 * fixture resets the background keys of all three schemas, then Change() stores a bitmap in a
 * temporary home and refreshes under a chosen XDG_CURRENT_DESKTOP, and the tests read the keys
 * back through GIO. A single picture is handed over as a link with a path of its own, so inode
 * numbers tie it to the stored bitmap; a picture made of several monitors is checked by its
 * pixels. Tests that move the data folder set XDG_DATA_HOME before Change(), which builds and
 * refreshes the wallpaper object in one go.
 */
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "DesktopSession.h"
#include "support/TempHome.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

namespace drivane {
namespace {

using test::InodeOf;
using test::ScopedEnvironment;
using test::TempHome;
using ::testing::HasSubstr;

// The keys each desktop reads its background from; the first is the picture key.
const std::map<std::string, std::vector<std::string>> kKeys = {
    {"org.gnome.desktop.background", {"picture-uri", "picture-uri-dark", "picture-options"}},
    {"org.cinnamon.desktop.background", {"picture-uri", "picture-options"}},
    {"org.mate.background", {"picture-filename", "picture-options"}},
};

// Gives back the reference that g_settings_new() hands its caller. unique_ptr does not call this
// for a null pointer, which g_object_unref() would reject.
struct SettingsDeleter {
    void operator()(GSettings* settings) const { g_object_unref(settings); }
};
using SettingsPtr = std::unique_ptr<GSettings, SettingsDeleter>;

// g_settings_new() ends the whole process when the schema is not installed, so SetUp() looks every
// schema up before opening it.
SettingsPtr Open(const std::string& schema) {
    return SettingsPtr(g_settings_new(schema.c_str()));
}

// The string GLib returns belongs to the caller, so it is copied and freed here. This also reads
// picture-options, because GSettings stores enumerated values as strings.
std::string Read(const std::string& schema, const char* key) {
    const SettingsPtr settings = Open(schema);
    gchar* value = g_settings_get_string(settings.get(), key);
    std::string text = value;
    g_free(value);
    return text;
}

std::string PathOfUri(const std::string& uri) {
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (path == nullptr) {
        return "<not a file URI: " + uri + ">";
    }
    std::string text = path;
    g_free(path);
    return text;
}

class GSettingsDesktops : public ::testing::Test {
protected:
    void SetUp() override {
        // The default source is null when GLib finds no compiled schemas; the lookup below then
        // counts every schema as missing.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        for (const auto& [schema, keys] : kKeys) {
            GSettingsSchema* found =
                source != nullptr ? g_settings_schema_source_lookup(source, schema.c_str(), TRUE) : nullptr;
            if (found == nullptr) {
                // GTEST_SKIP() returns from SetUp() and GoogleTest leaves out the test body. One
                // missing schema is enough, as the tests go on to open the other desktops' schemas
                // too.
                GTEST_SKIP() << "schema " << schema << " is not installed";
            }
            g_settings_schema_unref(found);
            const SettingsPtr settings = Open(schema);
            for (const std::string& key : keys) {
                // A reset removes the user's value instead of writing the default as one.
                // ExpectUntouched() depends on this, since it takes a value that is set to mean
                // that a change wrote it.
                g_settings_reset(settings.get(), key.c_str());
            }
        }
        // Resets may still be on their way to the backend when the calls return; this waits until
        // they are done.
        g_settings_sync();
        environment_.Set("DISPLAY", "");
        environment_.Set("WAYLAND_DISPLAY", "");
    }

    // Stores a small bitmap and the placement, then refreshes under `desktop`.
    bool Change(const std::string& desktop, bool tile = false, bool stretch = false,
                StretchMode mode = StretchMode::Exactly) {
        environment_.Set("XDG_CURRENT_DESKTOP", desktop);
        const std::string bitmap = home_.file("Pictures/a.bmp");
        std::filesystem::create_directories(home_.file("Pictures"));
        test::SaveBitmap(QImage(4, 4, QImage::Format_RGB32), bitmap);
        // The object lives only for this call, so two calls of Change() act like two separate
        // users of the same home, and nothing held in the first object can help the second.
        const auto wallpaper = MakeLinuxDesktopWallpaper();
        // EXPECT and not ASSERT, because ASSERT macros need a function returning void. A failure
        // here still fails the test, while the returned bool speaks for the refresh alone.
        EXPECT_TRUE(wallpaper->SetWallpaperFile(bitmap));
        wallpaper->SetWallpaperTile(tile);
        wallpaper->SetWallpaperStretch(stretch, mode);
        bitmap_ = bitmap;
        return wallpaper->RefreshDesktopWallpaper();
    }

    // The path the desktop was handed, read back from its settings.
    static std::string ShownPath(const std::string& schema) {
        const std::string value = Read(schema, kKeys.at(schema).front().c_str());
        // MATE's key holds a plain path and the other two hold a URI. Turning both into a path
        // lets the tests compare inodes the same way for each desktop.
        return schema == "org.mate.background" ? value : PathOfUri(value);
    }

    void ExpectUntouched(const std::string& schema) {
        const SettingsPtr settings = Open(schema);
        for (const std::string& key : kKeys.at(schema)) {
            // Asks for the value set by the user, which is null while the key shows its default.
            // Reading the key normally could not tell a default from the same value written by
            // mistake.
            GVariant* user = g_settings_get_user_value(settings.get(), key.c_str());
            EXPECT_EQ(user, nullptr) << schema << " " << key << " was written";
            if (user != nullptr) {
                g_variant_unref(user);
            }
        }
    }

    TempHome home_;
    ScopedEnvironment environment_;
    std::string bitmap_;
};

struct DesktopCase {
    const char* currentDesktop;
    const char* schema;
};

// GoogleTest prints the parameter with this, so a failure names the desktop and not the bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const DesktopCase& c) {
    return out << c.currentDesktop;
}

class EachDesktop : public GSettingsDesktops, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(EachDesktop, GetsAFreshPathToThePictureThroughItsOwnKeys) {
    const DesktopCase& c = GetParam();
    // Characters that end a URI's path when left raw, a space, and a non-ASCII name in the data folder,
    // where the links are made.
    const std::string data = home_.path().toStdString() + "/da ta #1?x/\xc3\xa9t\xc3\xa9";
    environment_.Set("XDG_DATA_HOME", data);

    ASSERT_TRUE(Change(c.currentDesktop));
    const std::string shown = ShownPath(c.schema);
    EXPECT_EQ(std::filesystem::path(shown).parent_path(), data + "/drivane");
    EXPECT_THAT(std::filesystem::path(shown).filename().string(),
                ::testing::MatchesRegex("drivane-[0-9]+\\.bmp"));
    EXPECT_EQ(InodeOf(shown), InodeOf(bitmap_)) << "the link must show the stored bitmap";
    // Change() was called with neither tile nor stretch, which means centred.
    EXPECT_EQ(Read(c.schema, "picture-options"), "centered");

    if (std::string(c.schema) != "org.mate.background") {
        const std::string uri = Read(c.schema, "picture-uri");
        // Space, # and ? become %20, %23 and %3F, and each byte of the two-byte letter is encoded
        // on its own as %C3%A9. A raw # or ? would cut the path off at that point.
        EXPECT_THAT(uri, HasSubstr("/da%20ta%20%231%3Fx/%C3%A9t%C3%A9/drivane/"));
        EXPECT_EQ(uri.rfind("file:///", 0), 0u) << uri;
    }
    if (std::string(c.schema) == "org.gnome.desktop.background") {
        EXPECT_EQ(Read(c.schema, "picture-uri-dark"), Read(c.schema, "picture-uri"));
    }
    for (const auto& [schema, keys] : kKeys) {
        if (schema != c.schema) {
            ExpectUntouched(schema);
        }
    }
    // The values reached the disk, through GIO's keyfile backend in this test program's own folder, not the
    // user's settings.
    EXPECT_THAT(test::ReadBytes(test::GSettingsConfigFolder() + "/glib-2.0/settings/keyfile"),
                HasSubstr(std::filesystem::path(shown).filename().string() + "'"));
}

// XDG_CURRENT_DESKTOP may be a list separated by colons, so "ubuntu:GNOME" and "Budgie:GNOME" must
// be recognised by one of their entries. Unity is expected to use GNOME's schema.
INSTANTIATE_TEST_SUITE_P(Desktops, EachDesktop,
                         ::testing::Values(DesktopCase{"GNOME", "org.gnome.desktop.background"},
                                           DesktopCase{"ubuntu:GNOME", "org.gnome.desktop.background"},
                                           DesktopCase{"Budgie:GNOME", "org.gnome.desktop.background"},
                                           DesktopCase{"Unity", "org.gnome.desktop.background"},
                                           DesktopCase{"X-Cinnamon", "org.cinnamon.desktop.background"},
                                           DesktopCase{"MATE", "org.mate.background"}));

// Tile wins over everything, even stretch with Fill. The mode counts only while stretch is on: Fit
// gives "scaled" with it and "centered" without it.
TEST_F(GSettingsDesktops, PlacementFollowsTileThenStyle) {
    struct Row {
        bool tile;
        bool stretch;
        const char* options;
        StretchMode mode = StretchMode::Exactly;
    };
    for (const Row row :
         {Row{true, false, "wallpaper"}, Row{true, true, "wallpaper", StretchMode::Fill},
          Row{false, true, "stretched"}, Row{false, false, "centered"},
          Row{false, true, "zoom", StretchMode::Fill}, Row{false, true, "scaled", StretchMode::Fit},
          Row{false, false, "centered", StretchMode::Fit}}) {
        for (const auto& [desktop, schema] :
             std::map<std::string, std::string>{{"GNOME", "org.gnome.desktop.background"},
                                                {"X-Cinnamon", "org.cinnamon.desktop.background"},
                                                {"MATE", "org.mate.background"}}) {
            ASSERT_TRUE(Change(desktop, row.tile, row.stretch, row.mode));
            EXPECT_EQ(Read(schema, "picture-options"), row.options)
                << desktop << " tile " << row.tile << " stretch " << row.stretch << " mode "
                << static_cast<int>(row.mode);
        }
    }
}

// A repeated path would leave the key's value as it was, even though the bitmap was stored again.
// The earlier link must be gone after the second change, although the object that made it no
// longer exists.
TEST_F(GSettingsDesktops, EveryChangeHandsOverANewPathAndDropsTheLastOne) {
    ASSERT_TRUE(Change("GNOME"));
    const std::string first = ShownPath("org.gnome.desktop.background");
    ASSERT_TRUE(Change("GNOME"));
    const std::string second = ShownPath("org.gnome.desktop.background");

    EXPECT_NE(first, second);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(InodeOf(second), InodeOf(bitmap_));
}

TEST_F(GSettingsDesktops, PathBytesThatAreNotUtf8) {
    // The bytes FF and FE never occur in valid UTF-8.
    const std::string data = home_.path().toStdString() + "/bytes\xff\xfe";
    const test::RemovedAtEnd cleanup(data);
    environment_.Set("XDG_DATA_HOME", data);

    // A URI carries any byte, percent-encoded.
    ASSERT_TRUE(Change("GNOME"));
    EXPECT_THAT(Read("org.gnome.desktop.background", "picture-uri"), HasSubstr("/bytes%FF%FE/drivane/"));
    EXPECT_EQ(InodeOf(ShownPath("org.gnome.desktop.background")), InodeOf(bitmap_));

    // MATE's plain-path key holds a UTF-8 string, which cannot spell this path: refused, nothing written.
    EXPECT_FALSE(Change("MATE"));
    ExpectUntouched("org.mate.background");
}

}  // namespace
}  // namespace drivane

namespace drivane {
namespace {

// With a picture for each monitor, each desktop spans one picture made of them all; the next refresh
// without them shows the single picture again.
TEST_F(GSettingsDesktops, MonitorsOfTheirOwnAreSpannedInOnePicture) {
    std::vector<MonitorWallpaper> monitors;
    const std::pair<QRect, Qt::GlobalColor> parts[] = {{QRect(0, 0, 40, 30), Qt::red},
                                                       {QRect(40, 10, 30, 40), Qt::blue}};
    for (const auto& [area, colour] : parts) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(colour);
        // The list's size before the push numbers both the file and the output: monitor0.bmp goes
        // with OUT-0, then monitor1.bmp with OUT-1.
        const std::string bitmap = home_.file("monitor" + std::to_string(monitors.size()) + ".bmp");
        test::SaveBitmap(picture, bitmap);
        monitors.push_back({"OUT-" + std::to_string(monitors.size()), area, bitmap});
    }
    for (const auto& [desktop, schema] :
         std::map<std::string, std::string>{{"GNOME", "org.gnome.desktop.background"},
                                            {"X-Cinnamon", "org.cinnamon.desktop.background"},
                                            {"MATE", "org.mate.background"}}) {
        SCOPED_TRACE(desktop);
        environment_.Set("XDG_CURRENT_DESKTOP", desktop);
        const auto wallpaper = MakeLinuxDesktopWallpaper();
        ASSERT_TRUE(wallpaper->SetWallpaperFile(monitors[0].bitmap));
        wallpaper->SetWallpaperTile(false);
        wallpaper->SetWallpaperStretch(true, StretchMode::Exactly);
        wallpaper->SetMonitorWallpapers(monitors);
        ASSERT_TRUE(wallpaper->RefreshDesktopWallpaper());
        EXPECT_EQ(Read(schema, "picture-options"), "spanned");
        const QImage shown(QString::fromStdString(ShownPath(schema)), "BMP");
        // The picture covers the box around both areas: 40 + 30 = 70 wide, and 10 + 40 = 50 high,
        // because the second monitor starts ten rows down.
        ASSERT_EQ(shown.size(), QSize(70, 50));
        EXPECT_EQ(shown.pixel(20, 15) & 0xffffff, 0xff0000u);
        EXPECT_EQ(shown.pixel(55, 30) & 0xffffff, 0x0000ffu);
        // Column 55 belongs to the second monitor, but row 5 lies above its top edge at row 10, so
        // the point must stay black.
        EXPECT_EQ(shown.pixel(55, 5) & 0xffffff, 0u) << "no monitor shows it";

        // The monitor pictures are not set again, so they serve one refresh only. This one falls
        // back to the file and the stretch given before, and links that bitmap directly.
        ASSERT_TRUE(wallpaper->RefreshDesktopWallpaper());
        EXPECT_EQ(Read(schema, "picture-options"), "stretched");
        EXPECT_EQ(InodeOf(ShownPath(schema)), InodeOf(monitors[0].bitmap));
    }
}

}  // namespace
}  // namespace drivane
