#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace drivane::test {

// A throwaway home for one test: HOME and the XDG config, data and cache folders point into a fresh
// temporary folder until the object is destroyed, so no test touches the real user's files.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // In the system's own form: "\" separates names on Windows.
    QString path() const { return QDir::toNativeSeparators(dir_.path()); }
    // <path>/<relative> ("/" in `relative` becomes the system's separator), as a byte path for the file
    // layer.
    std::string file(const std::string& relative) const;

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// Writes `contents` as the file's bytes, creating folders as needed.
void WriteBytes(const std::string& path, const std::string& contents);
// The file's bytes, or "<missing>" when it cannot be read.
std::string ReadBytes(const std::string& path);
// The names of the folder's entries, in no particular order.
std::vector<std::string> EntryNames(const std::string& folder);

}  // namespace drivane::test
