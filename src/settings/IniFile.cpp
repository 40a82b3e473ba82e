#include "settings/IniFile.h"

#include <optional>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/FileIo.h"
#include "settings/IniDocument.h"
#include "settings/IniEncoding.h"
#include "settings/IntegerText.h"

namespace drivane {

namespace {

// The sizes of the buffers the settings were designed against; values and key lists are cut to them.
constexpr std::size_t kValueBufferSize = 2048;

// Names and values went through C strings, so each ends at its first NUL byte.
std::string_view AsCString(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string FromValueBuffer(std::string_view text) {
    return std::string(AsCString(text).substr(0, kValueBufferSize - 1));
}

// Every write replaces the file, so a new file identity shows any write through Drivane; size and times
// catch an editor that rewrites the file in place.
bool SameFile(const fileio::FileStatus& a, const fileio::FileStatus& b) {
    return a.identity == b.identity && a.size == b.size && a.modified == b.modified && a.changed == b.changed;
}

}  // namespace

struct IniFile::Snapshot {
    fileio::FileStatus status;
    // When the file was last seen to be the one `status` describes, identity included.
    int64_t verified = 0;
    IniDocument document;
    IniEncoding encoding;  // how the file holds the document's text, and how a write stores it again
};

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {}

IniFile::~IniFile() = default;

bool IniFile::SnapshotStillCurrent(bool* missing) {
    const std::optional<fileio::EntryStatus> entry = fileio::StatusOfEntry(fileName_, missing);
    if (!entry || entry->status.type != fileio::FileType::Regular) {
        return false;
    }
    if (entry->identityKnown) {
        return SameFile(snapshot_->status, entry->status);
    }
    const fileio::FileStatus& known = snapshot_->status;
    if (entry->status.size != known.size || entry->status.modified != known.modified) {
        return false;
    }
    // Same size and write time. A replacement made after the file was last verified gets a later write time,
    // unless that verification came within the write time's grain of the recorded write: only then can a
    // replacement hide behind the same entry, and only then is the identity worth its cost.
    if (known.modified + fileio::WriteTimeGrain() < snapshot_->verified) {
        return true;
    }
    const int64_t checkedAt = fileio::WriteTimeNow();
    const std::optional<fileio::FileStatus> now = fileio::StatusOfPath(fileName_);
    if (!now || !SameFile(known, *now)) {
        return false;
    }
    snapshot_->verified = checkedAt;
    return true;
}

const IniDocument* IniFile::Current(bool* missing) {
    if (snapshot_ && SnapshotStillCurrent(missing)) {
        return &snapshot_->document;
    }
    const int64_t checkedAt = fileio::WriteTimeNow();
    const std::optional<fileio::FileStatus> now = fileio::StatusOfPath(fileName_, missing);
    if (!now) {
        snapshot_.reset();
        return nullptr;
    }
    if (now->type != fileio::FileType::Regular) {
        snapshot_.reset();  // a folder, a pipe or a device: nothing to read, and nothing to replace
        return nullptr;
    }
    // The file is stat'ed before it is read: should it change in between, the recorded status is the older
    // one, and the next call reads the file again rather than trusting a stale copy.
    snapshot_.reset();
    std::string bytes;
    if (!ReadWholeFile(fileName_, bytes)) {
        return nullptr;
    }
    DecodedIni decoded = DecodeIni(std::move(bytes));
    snapshot_ = std::make_unique<Snapshot>(
        Snapshot{*now, checkedAt, IniDocument(std::move(decoded.text)), decoded.encoding});
    return &snapshot_->document;
}

bool IniFile::Store(std::string text, IniEncoding encoding) {
    const std::string bytes = EncodeIni(text, encoding);
    if (!WriteFileAtomically(fileName_, bytes)) {
        return false;
    }
    // The status is taken after the rename; should another writer replace the file in that moment, the size
    // check makes the next call read the file in all but the case of a file of the very same size.
    const int64_t checkedAt = fileio::WriteTimeNow();
    const std::optional<fileio::FileStatus> now = fileio::StatusOfPath(fileName_);
    if (now && now->size == bytes.size()) {
        snapshot_ =
            std::make_unique<Snapshot>(Snapshot{*now, checkedAt, IniDocument(std::move(text)), encoding});
    } else {
        snapshot_.reset();
    }
    return true;
}

void IniFile::ThrowWriteError() const {
    throw EIniFileException("Unable to write to " + fileName_);
}

std::string IniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) {
    if (const IniDocument* document = Current()) {
        if (const auto value = document->Find(AsCString(section), AsCString(ident))) {
            return FromValueBuffer(*value);
        }
    }
    return FromValueBuffer(def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view ident, int def) {
    return ParseIniInteger(ReadString(section, ident, "")).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view ident, bool def) {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void IniFile::ReadSection(std::string_view section, std::vector<std::string>& names) {
    names.clear();
    const IniDocument* document = Current();
    if (!document) {
        return;
    }
    // Every name, however many: a list cut at a buffer's size hides directories from the list and from
    // the numbering of new ones, and a name cut short reads as another key.
    for (std::string_view name : document->KeyNames(AsCString(section))) {
        name = AsCString(name);
        if (!name.empty()) {
            names.emplace_back(name);
        }
    }
}

void IniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    section = AsCString(section);
    ident = AsCString(ident);
    value = AsCString(value);
    if (!IniDocument::CanStore(section, ident, value)) {
        ThrowWriteError();
    }
    bool missing = false;
    const IniDocument* document = Current(&missing);
    if (!document && !missing) {
        ThrowWriteError();  // writing blind would replace a file that is there but cannot be read
    }
    // A new file is UTF-8; an existing one keeps its encoding.
    const IniEncoding encoding = document ? snapshot_->encoding : IniEncoding::Utf8;
    std::string text = document ? document->WithValue(section, ident, value)
                                : IniDocument().WithValue(section, ident, value);
    if (!Store(std::move(text), encoding)) {
        ThrowWriteError();
    }
}

void IniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view ident) {
    const IniDocument* document = Current();
    if (!document) {
        return;
    }
    std::optional<std::string> text = document->WithoutKey(AsCString(section), AsCString(ident));
    if (text) {
        Store(std::move(*text), snapshot_->encoding);
    }
}

}  // namespace drivane
