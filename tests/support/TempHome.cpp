/*
 * Redirects the per-user folder variables into a temporary folder for as long as a TempHome lives,
 * and offers helpers that write, read and list files. The environment belongs to the whole
 * process, so the change is seen by other code in it and by children that inherit it. The
 * constructor records the old values before it sets new ones, and the destructor puts them back.
 */
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace drivane::test {

namespace {
// The XDG folders on Linux, the application data folders on Windows.
const char* const kVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                  "XDG_CACHE_HOME", "APPDATA",         "LOCALAPPDATA"};
}  // namespace

TempHome::TempHome() {
    for (const char* name : kVariables) {
        // An unset variable is kept as nullopt, apart from one set to an empty value, so the
        // destructor can restore either state.
        saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    const QByteArray home = path().toUtf8();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("APPDATA", QDir::toNativeSeparators(path() + "/AppData/Roaming").toUtf8());
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(path() + "/AppData/Local").toUtf8());
}

// The body runs before the members are destroyed, so the variables point back to their old places
// before dir_ removes the folder.
TempHome::~TempHome() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            qputenv(name.constData(), *value);
        } else {
            qunsetenv(name.constData());
        }
    }
}

std::string TempHome::file(const std::string& relative) const {
    return QDir::toNativeSeparators(dir_.path() + "/" + QString::fromStdString(relative)).toStdString();
}

void WriteBytes(const std::string& path, const std::string& contents) {
    // ofstream creates a file but not its folders, so these come first.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return "<missing>";
    }
    // In one piece where the size is known: the converter's tests read bitmaps of hundreds of megabytes,
    // which a growing stream copies over and over.
    const std::streamoff size = in.tellg();
    // The stream was opened at its end, so tellg gave the size. A reported size of 0 goes to the
    // stream copy below, which reads whatever is there.
    if (size > 0) {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.seekg(0);
        // The one-piece result counts only if exactly `size` bytes came and the end follows; a
        // file that grew or shrank meanwhile is read again.
        if (in.read(bytes.data(), size) && in.peek() == std::char_traits<char>::eof()) {
            return bytes;
        }
        // A short read leaves the fail bit set, and seekg would then do nothing.
        in.clear();
    }
    in.seekg(0);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> EntryNames(const std::string& folder) {
    std::vector<std::string> names;
    // Lists one level only, without "." and ".."; a folder that cannot be opened throws.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

}  // namespace drivane::test
