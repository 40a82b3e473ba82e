/*
 * Keeps named string values in a text file, one escaped "name=value" line each. Set reads the
 * whole file into an ordered list of entries, changes or appends one, and writes the full list
 * back, so the other entries keep their order. Read parses the same way and picks out the three
 * wallpaper values.
 */
#include "wallpaper/desktop/WallpaperStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace drivane {

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Doubling the backslash keeps a real line break apart from a backslash followed by the letter n:
// the first is stored as \n, the second as \\n.
std::string Escape(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\n') {
            text += "\\n";
        } else {
            text += c;
        }
    }
    return text;
}

// Reverses Escape. A backslash before any character but n yields that character, and a lone one at
// the very end is kept as it is.
std::string Unescape(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            value += text[i] == 'n' ? '\n' : text[i];
        } else {
            value += text[i];
        }
    }
    return value;
}

Entries Parse(std::string_view text) {
    Entries entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only the first '=' splits the line, so a value may contain more of them: "a=b=c" gives
        // name "a" and value "b=c". Names are not escaped, so they must hold neither '=' nor a
        // line break.
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            entries.emplace_back(std::string(line.substr(0, equals)), Unescape(line.substr(equals + 1)));
        }
    }
    return entries;
}

std::string Format(const Entries& entries) {
    std::string text;
    for (const auto& [name, value] : entries) {
        text += name;
        text += '=';
        text += Escape(value);
        text += '\n';
    }
    return text;
}

// Only ENOENT counts as absent; any other stat failure, such as a denied folder, counts as
// present, so Set throws instead of starting an empty store.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 || errno != ENOENT;
}

std::string Find(const Entries& entries, std::string_view name) {
    for (const auto& [key, value] : entries) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

}  // namespace

std::string WallpaperStore::DefaultPath() {
    return paths::Join(paths::ConfigDirectory(), "desktop-wallpaper");
}

void WallpaperStore::Set(std::string_view name, std::string_view value) const {
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        throw ERegistryException("Failed to create key " + path_);
    }

    const std::string failedToSet = "Failed to set data for '" + std::string(name) + "'";
    std::string text;
    if (!ReadWholeFile(path_, text)) {
        // Rewriting a store we could not read would lose the other values.
        if (Exists(path_)) {
            throw ERegistryException(failedToSet);
        }
        text.clear();
    }
    Entries entries = Parse(text);
    bool found = false;
    // Goes on after a match so that repeated names all get the new value; Find returns the first
    // of them.
    for (auto& [key, stored] : entries) {
        if (key == name) {
            stored = value;
            found = true;
        }
    }
    if (!found) {
        entries.emplace_back(std::string(name), std::string(value));
    }
    if (!WriteFileAtomically(path_, Format(entries))) {
        throw ERegistryException(failedToSet);
    }
}

WallpaperValues WallpaperStore::Read() const {
    std::string text;
    if (!ReadWholeFile(path_, text)) {
        return {};
    }
    const Entries entries = Parse(text);
    // The order must follow the fields of WallpaperValues: all three are strings, so a swap would
    // still compile.
    return {Find(entries, kWallpaperValue), Find(entries, kTileWallpaperValue),
            Find(entries, kWallpaperStyleValue)};
}

}  // namespace drivane
