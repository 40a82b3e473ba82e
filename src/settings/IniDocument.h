#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/AsciiCase.h"

namespace drivane {

// The bytes of one profile file and an index of its sections and keys. The index holds offsets into the
// bytes and a hash table of the names, so a lookup is a hash probe.
//
// Edits return the whole new text, in which only the edited line differs: comments, lines that are not
// keys, line ends and a byte-order mark all stay as the user left them.
//
// Names are matched ignoring ASCII letter case; when a name occurs twice, the first occurrence counts.
// Names passed in are trimmed of blanks like the names in the file.
class IniDocument {
public:
    explicit IniDocument(std::string text = {});

    const std::string& Text() const { return text_; }

    // The value with the blanks around it and one pair of matching quotes removed; nullopt when the section
    // or the key is missing.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    // The names of the section's keys in file order, duplicates included.
    std::vector<std::string_view> KeyNames(std::string_view section) const;

    // Whether the names and the value can be written without changing how the rest of the file reads: a line
    // break would start new lines, "]" would end the section name early, "=" would end the key name early,
    // and a key starting with "[" or ";" would read as a section or a comment.
    static bool CanStore(std::string_view section, std::string_view key, std::string_view value);
    // The text with the key set: its line replaced, or a new line at the end of the section, or a new
    // section at the end of the file. Only for names and values that CanStore accepts.
    std::string WithValue(std::string_view section, std::string_view key, std::string_view value) const;
    // The text without the key's line; nullopt when there is no such key.
    std::optional<std::string> WithoutKey(std::string_view section, std::string_view key) const;

private:
    // A key line: [begin, end) is its text, the name is before `equals`, [end, next) its line end.
    struct KeyLine {
        std::size_t begin, equals, end, next;
    };
    // One section header and the lines up to the next header. Its keys are keys_[firstKey, endKey); the
    // last non-blank line of the section ends at lastEnd, and its line end at lastNext.
    struct Section {
        std::size_t nameBegin, nameEnd;
        std::size_t firstKey, endKey;
        std::size_t lastEnd, lastNext;
    };

    void AddLine(std::size_t begin, std::size_t end, std::size_t next);
    void BuildIndex();
    std::string_view View(std::size_t begin, std::size_t end) const;
    std::string_view NameOf(const Section& section) const;
    std::string_view NameOf(const KeyLine& key) const;
    const Section* FindSection(std::string_view name) const;
    const KeyLine* FindKey(const Section& section, std::string_view name) const;
    std::string Splice(std::size_t begin, std::size_t end, std::string_view replacement) const;

    std::string text_;
    std::size_t bodyStart_ = 0;      // past the byte-order mark
    std::string_view lineEnd_;       // the file's own line end (its first), for new lines
    std::vector<KeyLine> keys_;      // file order
    std::vector<Section> sections_;  // file order
    // Index into sections_ and keys_ by name, ASCII letter case ignored; only the first occurrence of a name
    // goes in. The names are copies: views into text_ would not survive moving a short document.
    using NameIndex = std::unordered_map<std::string, std::size_t, AsciiCaseHash, AsciiCaseEqual>;
    NameIndex sectionIndex_;
    std::vector<NameIndex> keyIndex_;  // one per section, by the section's index
};

}  // namespace drivane
