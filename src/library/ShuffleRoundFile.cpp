/*
 * Turns a shuffle round into a checksummed byte string and back, and keeps it in a file. SaveRound
 * encodes the round and replaces the file; LoadRound checks the file's type and size, reads it,
 * decodes it and compares the folder list's hash. A refusal at any of these steps ends in an empty
 * round, which PickInRound takes as nothing shown yet.
 */
#include "library/ShuffleRoundFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileIo.h"
#include "platform/FileWrites.h"
#include "platform/LittleEndian.h"

namespace drivane {

namespace {

constexpr std::string_view kRoundSignature = "DRVROUND";
constexpr uint32_t kRoundVersion = 1;
// Signature, version, count and folder list start at offsets 0, 8, 12 and 16; DecodeRound reads
// them by those numbers, so the two must change together.
constexpr std::size_t kRoundHeaderSize = 8 + 4 + 4 + 8;
constexpr std::size_t kRoundChecksumSize = 8;
// Far above any picture collection (8 million pictures); a larger file is not read into memory at all.
constexpr uint64_t kLargestRoundFile = 64ULL << 20;

void AppendRound64(std::string& out, uint64_t value) {
    AppendLittle32(out, static_cast<uint32_t>(value));
    AppendLittle32(out, static_cast<uint32_t>(value >> 32));
}

uint64_t ReadRound64(const char* p) {
    // The low half comes first; widening before the shift keeps the high half's bits.
    return uint64_t{ReadLittle32(p)} | uint64_t{ReadLittle32(p + 4)} << 32;
}

}  // namespace

std::string EncodeRound(const StoredRound& round) {
    std::string out(kRoundSignature);
    out.reserve(kRoundHeaderSize + 8 * round.shown.size() + kRoundChecksumSize);
    AppendLittle32(out, kRoundVersion);
    AppendLittle32(out, static_cast<uint32_t>(round.shown.size()));
    AppendRound64(out, round.folderList);
    for (const uint64_t hash : round.shown) {
        AppendRound64(out, hash);
    }
    // The hash covers all bytes appended so far, since the argument is evaluated before
    // AppendRound64 extends the string.
    AppendRound64(out, StableHash64(out));
    return out;
}

std::optional<StoredRound> DecodeRound(std::string_view bytes) {
    if (bytes.size() < kRoundHeaderSize + kRoundChecksumSize || bytes.substr(0, 8) != kRoundSignature ||
        ReadLittle32(bytes.data() + 8) != kRoundVersion) {
        return std::nullopt;
    }
    const uint64_t count = ReadLittle32(bytes.data() + 12);
    // The count must account for the exact length before it sizes the reserve below: 3 hashes need
    // 24 + 24 + 8 = 56 bytes. Being 64 bits wide, it cannot overflow when multiplied by 8.
    if (bytes.size() != kRoundHeaderSize + 8 * count + kRoundChecksumSize) {
        return std::nullopt;
    }
    const std::size_t checked = bytes.size() - kRoundChecksumSize;
    if (ReadRound64(bytes.data() + checked) != StableHash64(bytes.substr(0, checked))) {
        return std::nullopt;
    }
    StoredRound round;
    round.folderList = ReadRound64(bytes.data() + 16);
    round.shown.reserve(count);
    for (std::size_t at = kRoundHeaderSize; at < checked; at += 8) {
        const uint64_t hash = ReadRound64(bytes.data() + at);
        // Sorted and distinct, as PickInRound needs them.
        if (!round.shown.empty() && hash <= round.shown.back()) {
            return std::nullopt;
        }
        round.shown.push_back(hash);
    }
    return round;
}

ShownPictures LoadRound(const std::string& path, uint64_t folderList) {
    const std::optional<fileio::FileStatus> status = fileio::StatusOfPath(path);
    std::string bytes;
    if (!status || status->type != fileio::FileType::Regular || status->size > kLargestRoundFile ||
        !ReadWholeFile(path, bytes)) {
        return {};
    }
    std::optional<StoredRound> round = DecodeRound(bytes);
    if (!round || round->folderList != folderList) {
        return {};
    }
    return std::move(round->shown);
}

bool SaveRound(const std::string& path, const StoredRound& round) {
    return WriteFileAtomically(path, EncodeRound(round));
}

}  // namespace drivane
