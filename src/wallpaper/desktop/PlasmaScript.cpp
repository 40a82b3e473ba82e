#include <gio/gio.h>

#include <cstdio>
#include <memory>

#include "wallpaper/desktop/DesktopCommands.h"

namespace drivane {

std::string FileUrl(const std::string& path) {
    // g_filename_to_uri encodes the path's raw bytes (not converted through a locale) and refuses a
    // relative path.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        return {};
    }
    std::string url(uri);
    g_free(uri);
    return url;
}

std::string JavaScriptStringLiteral(std::string_view text) {
    std::string literal = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '"' || c == '\'') {
            literal += '\\';
            literal += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            literal += escaped;
        } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
            // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR are E2 80 A8 and E2 80 A9 in UTF-8.
            literal += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            literal += static_cast<char>(c);
        }
    }
    return literal + "\"";
}

int PlasmaFillMode(WallpaperPlacement placement) {
    // QtQuick Image.fillMode: Stretch 0, PreserveAspectFit 1, PreserveAspectCrop 2, Tile 3, Pad 6 (unscaled
    // in the middle; Plasma's "Centered").
    switch (placement) {
        case WallpaperPlacement::Tile:
            return 3;
        case WallpaperPlacement::Stretch:
            return 0;
        case WallpaperPlacement::Fill:
            return 2;
        case WallpaperPlacement::Fit:
            return 1;
        case WallpaperPlacement::Centre:
            break;
    }
    return 6;
}

std::string PlasmaWallpaperScript(const std::string& url, WallpaperPlacement placement) {
    // desktops() holds one containment per screen and activity.
    return "var ds = desktops();\n"
           "for (var i = 0; i < ds.length; i++) {\n"
           "    var d = ds[i];\n"
           "    d.wallpaperPlugin = 'org.kde.image';\n"
           "    d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
           "    d.writeConfig('Image', " +
           JavaScriptStringLiteral(url) +
           ");\n"
           "    d.writeConfig('FillMode', " +
           std::to_string(PlasmaFillMode(placement)) +
           ");\n"
           "}\n"
           "print(ds.length);\n";
}

std::string PlasmaMonitorWallpaperScript(const std::vector<PlasmaMonitorPicture>& pictures,
                                         WallpaperPlacement placement) {
    // The data first, as literals only: [x, y, width, height, url] per monitor.
    std::string script = "var pictures = [";
    for (const PlasmaMonitorPicture& picture : pictures) {
        script += "[" + std::to_string(picture.area.x()) + ", " + std::to_string(picture.area.y()) + ", " +
                  std::to_string(picture.area.width()) + ", " + std::to_string(picture.area.height()) + ", " +
                  JavaScriptStringLiteral(picture.url) + "], ";
    }
    // A containment's screen is Plasma's own number for it, so it is matched to a monitor by place.
    // Containments of other activities or of no screen (screen -1) take the primary's picture, as they
    // would with one picture for all.
    return script +
           "];\n"
           "var ds = desktops();\n"
           "for (var i = 0; i < ds.length; i++) {\n"
           "    var d = ds[i];\n"
           "    var url = pictures[0][4];\n"
           "    if (d.screen >= 0) {\n"
           "        var g = screenGeometry(d.screen);\n"
           "        for (var j = 0; j < pictures.length; j++) {\n"
           "            var p = pictures[j];\n"
           "            if (g.x == p[0] && g.y == p[1] && g.width == p[2] && g.height == p[3]) {\n"
           "                url = p[4];\n"
           "            }\n"
           "        }\n"
           "    }\n"
           "    d.wallpaperPlugin = 'org.kde.image';\n"
           "    d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
           "    d.writeConfig('Image', url);\n"
           "    d.writeConfig('FillMode', " +
           std::to_string(PlasmaFillMode(placement)) +
           ");\n"
           "}\n"
           "print(ds.length);\n";
}

}  // namespace drivane
