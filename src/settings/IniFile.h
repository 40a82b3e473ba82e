#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace drivane {

class IniDocument;
enum class IniEncoding;

// Access object for one profile (INI) file, with the behaviour of the Windows profile functions that the
// settings were designed against. Each call goes to the file: a read looks at the file as it is now, a write
// replaces the file atomically at once. Names of sections and keys match ignoring ASCII letter case. Values
// are bytes (UTF-8 in practice) and are never re-encoded, except in a UTF-16 LE file with a byte-order
// mark, which is read and written back as UTF-16 LE, as the system's profile functions do.
//
// Within one access object, a parsed copy of the file is reused only while the file's identity and
// timestamps (device, inode, size, modification and change time) are unchanged; since every write replaces
// the file, a write through any other access object is seen by the next call. Where the identity costs more
// than the folder entry (Windows), it is asked only while a replacement could still hide behind an unchanged
// size and write time.
class IniFile {
public:
    explicit IniFile(std::string fileName);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    // The stored value cut to 2047 bytes (the 2048-byte read buffer), or `def` (cut the same way) when the
    // file, the section or the key is missing. A key with an empty value gives "".
    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def);
    // Text longer than two characters starting with 0x or 0X: hexadecimal; otherwise signed decimal;
    // `def` when missing or not a number.
    int ReadInteger(std::string_view section, std::string_view ident, int def);
    // ReadInteger with 1/0 as the default; true when the number is not 0.
    bool ReadBool(std::string_view section, std::string_view ident, bool def);
    // The names of the section's keys in file order, every one of them whole (empty names are left out).
    void ReadSection(std::string_view section, std::vector<std::string>& names);

    // Creates file, section and key as needed. Throws EIniFileException "Unable to write to <path>" when
    // the file cannot be written.
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int value);
    void WriteBool(std::string_view section, std::string_view ident, bool value);
    // Removes the key; a missing file, section or key and any failure are silently ignored.
    void DeleteKey(std::string_view section, std::string_view ident);

private:
    // The file as it is now, parsed; nullptr when it cannot be read. `missing` (when given) tells a file
    // that does not exist, which a write may create, from one that exists but cannot be read.
    const IniDocument* Current(bool* missing = nullptr);
    // True when the parsed copy still shows the file (there is one).
    bool SnapshotStillCurrent(bool* missing);
    // Replaces the file with `text` stored in `encoding`, and takes the text as the parsed copy, so the next
    // call need not read the file again. False when the file could not be replaced.
    bool Store(std::string text, IniEncoding encoding);
    [[noreturn]] void ThrowWriteError() const;

    std::string fileName_;
    struct Snapshot;
    std::unique_ptr<Snapshot> snapshot_;
};

}  // namespace drivane
