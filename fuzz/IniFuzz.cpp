// The settings file's text and the operations on it. Input: the names and value of one write, a probe key,
// then the file's text. Oracles: a written value reads back exactly, every other key reads as before, a
// deleted key is gone, and the file-level operations agree with the document's.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/AsciiCase.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "settings/IniDocument.h"
#include "settings/IniFile.h"

namespace {

using drivane::EqualsIgnoringAsciiCase;
using drivane::IniDocument;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return EqualsIgnoringAsciiCase(Trim(a), Trim(b));
}

// Every key of `section` other than `except` reads the same in both documents.
void CheckOtherKeys(const IniDocument& before, const IniDocument& after, std::string_view section,
                    std::string_view except) {
    for (const std::string_view name : before.KeyNames(section)) {
        if (!SameName(name, except)) {
            drivane::fuzz::Check(before.Find(section, name) == after.Find(section, name),
                                 "another key of the section changed");
        }
    }
}

void CheckDocument(const IniDocument& document, std::string_view section, std::string_view key,
                   std::string_view value, std::string_view probeSection, std::string_view probeKey) {
    const bool probeIsKey = SameName(probeSection, section) && SameName(probeKey, key);
    if (IniDocument::CanStore(section, key, value)) {
        const IniDocument written(document.WithValue(section, key, value));
        drivane::fuzz::Check(written.Find(section, key) == value, "a written value does not read back");
        CheckOtherKeys(document, written, section, key);
        if (!probeIsKey) {
            drivane::fuzz::Check(
                document.Find(probeSection, probeKey) == written.Find(probeSection, probeKey),
                "a key of another section changed");
            CheckOtherKeys(document, written, probeSection, key);
        }
    }
    if (const auto without = document.WithoutKey(section, key)) {
        const IniDocument removed(*without);
        CheckOtherKeys(document, removed, section, key);
        std::size_t copies = 0;
        for (const std::string_view name : document.KeyNames(section)) {
            copies += SameName(name, key) ? 1 : 0;
        }
        if (copies == 1) {
            drivane::fuzz::Check(!removed.Find(section, key).has_value(), "a deleted key still reads");
        }
    } else {
        drivane::fuzz::Check(!document.Find(section, key).has_value(), "a key that reads cannot be deleted");
    }
}

// The access object on the same text: reads agree with the document's, a write reads back.
void CheckFile(const std::string& text, const std::string& section, const std::string& key,
               const std::string& value) {
    static const std::string path = drivane::fuzz::ScratchFolder() + "/drivane.ini";
    drivane::fuzz::Check(drivane::WriteFileAtomically(path, text), "scratch file not written");
    drivane::IniFile file(path);
    const IniDocument document(text);
    const std::string_view cSection(section.c_str());  // the profile functions take C strings
    const std::string_view cKey(key.c_str());
    const std::string_view cValue(value.c_str());
    const std::string read = file.ReadString(cSection, cKey, "<default>");
    const auto found = document.Find(cSection, cKey);
    // The profile functions hand values over as C strings in a 2048-byte buffer.
    const std::string expected = found ? std::string(found->substr(0, 2047)).c_str() : "<default>";
    drivane::fuzz::Check(read == expected, "ReadString differs from the document");
    file.ReadInteger(cSection, cKey, 7);
    std::vector<std::string> names;
    file.ReadSection(cSection, names);
    try {
        file.WriteString(cSection, cKey, cValue);
        drivane::fuzz::Check(IniDocument::CanStore(cSection, cKey, cValue), "stored what cannot be stored");
        drivane::fuzz::Check(file.ReadString(cSection, cKey, "<default>") == cValue.substr(0, 2047),
                             "a written value does not read back from the file");
    } catch (const drivane::EIniFileException&) {
        drivane::fuzz::Check(!IniDocument::CanStore(cSection, cKey, cValue), "a storable value was refused");
    }
    file.DeleteKey(cSection, cKey);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(32);
    const std::string key = input.ConsumeRandomLengthString(32);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string probeSection = input.ConsumeRandomLengthString(32);
    const std::string probeKey = input.ConsumeRandomLengthString(32);
    const std::string text = input.ConsumeRemainingBytesAsString();

    const IniDocument document(text);
    CheckDocument(document, section, key, value, probeSection, probeKey);
    CheckFile(text, section, key, value);
    return 0;
}
