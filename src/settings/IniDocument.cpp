#include "settings/IniDocument.h"

#include <cstdint>

namespace drivane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Linux's own line end, for a file that has none yet.
constexpr std::string_view kDefaultLineEnd = "\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool IsQuoted(std::string_view text) {
    return text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front();
}

unsigned char Fold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Names match ignoring ASCII letter case only: other bytes, UTF-8 included, compare as they are.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) {
            return false;
        }
    }
    return true;
}

// Section names hash with a seed that no section index can take.
constexpr std::size_t kSectionSeed = ~std::size_t{0};

// FNV-1a over the case-folded name, started from a seed (the section's index for keys) so that the same key
// name in many sections does not pile up in one run of slots.
std::size_t HashName(std::string_view name, std::size_t seed) {
    std::uint64_t hash = 14695981039346656037ull ^ (static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ull);
    for (char c : name) {
        hash = (hash ^ Fold(c)) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// A power of two at least twice the entries, so linear probing stays short.
std::size_t TableSize(std::size_t entries) {
    std::size_t size = 8;
    while (size < entries * 2) {
        size *= 2;
    }
    return size;
}

// Adds `index` unless `same` finds an entry of the same name already there; tells whether it was added.
template <typename Same>
bool Insert(std::vector<std::size_t>& table, std::size_t hash, std::size_t index, Same same) {
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        if (table[slot] == 0) {
            table[slot] = index + 1;
            return true;
        }
        if (same(table[slot] - 1)) {
            return false;
        }
    }
}

constexpr std::size_t kNotFound = ~std::size_t{0};

template <typename Same>
std::size_t Lookup(const std::vector<std::size_t>& table, std::size_t hash, Same same) {
    if (table.empty()) {
        return kNotFound;  // a document that was moved from
    }
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = hash & mask; table[slot] != 0; slot = (slot + 1) & mask) {
        if (same(table[slot] - 1)) {
            return table[slot] - 1;
        }
    }
    return kNotFound;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Reading trims blanks and removes one pair of quotes, so a value with blanks at an edge or wrapped in
// quotes of its own is written inside one more pair of quotes; everything else is written as it is.
std::string EncodeValue(std::string_view value) {
    const bool needsQuotes =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || IsQuoted(value));
    if (!needsQuotes) {
        return std::string(value);
    }
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

}  // namespace

IniDocument::IniDocument(std::string text) : text_(std::move(text)), lineEnd_(kDefaultLineEnd) {
    if (std::string_view(text_).starts_with(kByteOrderMark)) {
        bodyStart_ = kByteOrderMark.size();
    }
    bool lineEndSeen = false;
    const std::size_t size = text_.size();
    std::size_t begin = bodyStart_;
    while (begin < size) {
        std::size_t end = begin;
        while (end < size && !IsLineEnd(text_[end])) {
            ++end;
        }
        std::size_t next = end;
        if (next < size) {
            next += text_[next] == '\r' && next + 1 < size && text_[next + 1] == '\n' ? 2 : 1;
            if (!lineEndSeen) {
                // A view of a literal, not of text_: the document may be moved, and a short string moves
                // its bytes.
                lineEnd_ = next - end == 2 ? std::string_view("\r\n") : (text_[end] == '\r' ? "\r" : "\n");
                lineEndSeen = true;
            }
        }
        AddLine(begin, end, next);
        begin = next;
    }
    BuildIndex();
}

void IniDocument::AddLine(std::size_t begin, std::size_t end, std::size_t next) {
    std::size_t first = begin;
    while (first < end && IsBlank(text_[first])) {
        ++first;
    }
    if (first == end) {
        return;  // blank lines belong to no key and do not move a section's end
    }
    if (text_[first] == '[') {
        // Searches stay within the line: a file of many lines without "]" or "=" must not cost the square of
        // its size.
        const std::string_view rest = View(first + 1, end);
        const std::string_view name = Trim(rest.substr(0, rest.find(']')));
        const auto nameBegin = static_cast<std::size_t>(name.data() - text_.data());
        sections_.push_back(
            Section{nameBegin, nameBegin + name.size(), keys_.size(), keys_.size(), end, next});
        return;
    }
    if (sections_.empty()) {
        return;  // lines before the first section cannot be reached by any name
    }
    Section& section = sections_.back();
    section.lastEnd = end;
    section.lastNext = next;
    if (text_[first] == ';') {
        return;
    }
    const std::size_t equals = View(first, end).find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    keys_.push_back(KeyLine{begin, first + equals, end, next});
    section.endKey = keys_.size();
}

void IniDocument::BuildIndex() {
    sectionTable_.assign(TableSize(sections_.size()), 0);
    std::vector<bool> firstOccurrence(sections_.size(), false);
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const std::string_view name = NameOf(sections_[i]);
        firstOccurrence[i] = Insert(sectionTable_, HashName(name, kSectionSeed), i, [&](std::size_t other) {
            return SameName(NameOf(sections_[other]), name);
        });
    }
    // Keys of a later section of a repeated name can never be found, so they stay out of the table.
    keyTable_.assign(TableSize(keys_.size()), 0);
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        if (!firstOccurrence[s]) {
            continue;
        }
        const Section& section = sections_[s];
        for (std::size_t i = section.firstKey; i < section.endKey; ++i) {
            const std::string_view name = NameOf(keys_[i]);
            Insert(keyTable_, HashName(name, s), i, [&](std::size_t other) {
                return other >= section.firstKey && other < section.endKey &&
                       SameName(NameOf(keys_[other]), name);
            });
        }
    }
}

std::string_view IniDocument::View(std::size_t begin, std::size_t end) const {
    return std::string_view(text_).substr(begin, end - begin);
}

std::string_view IniDocument::NameOf(const Section& section) const {
    return View(section.nameBegin, section.nameEnd);
}

std::string_view IniDocument::NameOf(const KeyLine& key) const {
    return Trim(View(key.begin, key.equals));
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
    name = Trim(name);
    const std::size_t found = Lookup(sectionTable_, HashName(name, kSectionSeed), [&](std::size_t index) {
        return SameName(NameOf(sections_[index]), name);
    });
    return found == kNotFound ? nullptr : &sections_[found];
}

const IniDocument::KeyLine* IniDocument::FindKey(const Section& section, std::string_view name) const {
    name = Trim(name);
    const auto sectionIndex = static_cast<std::size_t>(&section - sections_.data());
    const std::size_t found = Lookup(keyTable_, HashName(name, sectionIndex), [&](std::size_t index) {
        return index >= section.firstKey && index < section.endKey && SameName(NameOf(keys_[index]), name);
    });
    return found == kNotFound ? nullptr : &keys_[found];
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    const KeyLine* line = found ? FindKey(*found, key) : nullptr;
    if (!line) {
        return std::nullopt;
    }
    std::string_view value = Trim(View(line->equals + 1, line->end));
    if (IsQuoted(value)) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

std::vector<std::string_view> IniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string_view> names;
    if (const Section* found = FindSection(section)) {
        names.reserve(found->endKey - found->firstKey);
        for (std::size_t i = found->firstKey; i < found->endKey; ++i) {
            names.push_back(NameOf(keys_[i]));
        }
    }
    return names;
}

bool IniDocument::CanStore(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    const bool sectionOk = !HasLineBreak(section) && section.find(']') == std::string_view::npos;
    const bool keyOk = !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
                       (key.empty() || (key.front() != '[' && key.front() != ';'));
    return sectionOk && keyOk && !HasLineBreak(value);
}

std::string IniDocument::WithValue(std::string_view section, std::string_view key,
                                   std::string_view value) const {
    section = Trim(section);
    key = Trim(key);
    std::string line(key);
    line += '=';
    line += EncodeValue(value);

    if (const Section* found = FindSection(section)) {
        if (const KeyLine* existing = FindKey(*found, key)) {
            // The key keeps its name as the file spells it, as the system's own profile functions do; the
            // line keeps its own line end.
            std::string rewritten(NameOf(*existing));
            rewritten += '=';
            rewritten += EncodeValue(value);
            return Splice(existing->begin, existing->end, rewritten);
        }
        // After the section's last non-blank line, so blank lines that set off the next section stay in
        // front of it.
        if (found->lastNext == found->lastEnd) {  // the file's last line, without a line end
            return Splice(found->lastEnd, found->lastEnd,
                          std::string(lineEnd_) + line + std::string(lineEnd_));
        }
        line += lineEnd_;
        return Splice(found->lastNext, found->lastNext, line);
    }

    std::string text = text_;
    if (text.size() > bodyStart_ && !IsLineEnd(text.back())) {
        text += lineEnd_;
    }
    text += '[';
    text += section;
    text += ']';
    text += lineEnd_;
    text += line;
    text += lineEnd_;
    return text;
}

std::optional<std::string> IniDocument::WithoutKey(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    const KeyLine* line = found ? FindKey(*found, key) : nullptr;
    if (!line) {
        return std::nullopt;
    }
    return Splice(line->begin, line->next, {});
}

std::string IniDocument::Splice(std::size_t begin, std::size_t end, std::string_view replacement) const {
    std::string text;
    text.reserve(text_.size() - (end - begin) + replacement.size());
    text.append(text_, 0, begin);
    text += replacement;
    text.append(text_, end, std::string::npos);
    return text;
}

}  // namespace drivane
