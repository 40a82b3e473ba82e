#include "settings/IniDocument.h"

#include "platform/LineEnd.h"

namespace drivane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// A file without a line end yet (a new one among them) takes the system's own.
IniDocument::IniDocument(std::string text) : text_(std::move(text)), lineEnd_(kNativeLineEnd) {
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
    sectionIndex_.reserve(sections_.size());
    keyIndex_.resize(sections_.size());
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        // Keys of a later section of a repeated name can never be found, so they stay out of the index.
        if (!sectionIndex_.try_emplace(std::string(NameOf(sections_[s])), s).second) {
            continue;
        }
        const Section& section = sections_[s];
        NameIndex& keys = keyIndex_[s];
        keys.reserve(section.endKey - section.firstKey);
        for (std::size_t i = section.firstKey; i < section.endKey; ++i) {
            keys.try_emplace(std::string(NameOf(keys_[i])), i);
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
    const auto found = sectionIndex_.find(Trim(name));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const IniDocument::KeyLine* IniDocument::FindKey(const Section& section, std::string_view name) const {
    const NameIndex& keys = keyIndex_[static_cast<std::size_t>(&section - sections_.data())];
    const auto found = keys.find(Trim(name));
    return found == keys.end() ? nullptr : &keys_[found->second];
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
