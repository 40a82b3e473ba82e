/*
 * Pins down how IniFile reads and edits the settings file, down to the byte. A typical test puts
 * exact bytes at the fixture's path, calls IniFile, and compares either the values returned or the
 * whole file left behind. Where a result must come from the disk and not from an object's own
 * parsed copy, a second IniFile is opened on the same path. The last tests turn this round: one
 * object stays open while the file changes under it.
 */
#include "settings/IniFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QString>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/LineEnd.h"
#include "settings/IniFileFixture.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

using namespace std::string_literals;
using test::ReadBytes;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// --- reading ---------------------------------------------------------------------------------------

TEST_F(IniFileTest, ReadStringFollowsTheLineRules) {
    // The odd headers matter as much as the keys: "[ Other ] trailing text" is named by what
    // stands between the brackets, trimmed, and "[unclosed" takes its name from the rest of the
    // line. The closing [drivane] repeats the first section in another case, so its key must stay
    // out of reach.
    WriteBytes(path,
               "TOP=before any section\n"
               "[DRIVANE]\n"
               "PLAIN=value\n"
               "EMPTY=\n"
               "  SPACED \t=   padded value \t\n"
               "DQ=\"  quoted  \"\n"
               "SQ='single'\n"
               "MIXED=\"open'\n"
               "LONE=\"\n"
               "INLINE=value ; not a comment\n"
               ";COMMENTED=1\n"
               "  ; INDENTED=1\n"
               "NOEQUALS\n"
               "lower=case\n"
               "EQ=a=b\n"
               "DUP=first\n"
               "DUP=second\n"
               "[ Other ] trailing text\n"
               "X=1\n"
               "[unclosed\n"
               "Y=2\n"
               "[drivane]\n"
               "LATER=hidden\n");
    struct Case {
        std::string section, key, expected;
    };
    // Blanks around a value go first, then one pair of matching quotes, which is how DQ keeps its
    // inner blanks. MIXED and LONE have no matching pair and stay as they are. A semicolon starts
    // a comment only at the head of a line, so INLINE keeps its tail. Names passed in are trimmed
    // and matched without regard to case.
    const Case cases[] = {
        {"DRIVANE", "PLAIN", "value"},
        {"drivane", "plain", "value"},
        {"Drivane", "LOWER", "case"},
        {" DRIVANE\t", "\tPLAIN ", "value"},
        {"DRIVANE", "EMPTY", ""},
        {"DRIVANE", "SPACED", "padded value"},
        {"DRIVANE", "DQ", "  quoted  "},
        {"DRIVANE", "SQ", "single"},
        {"DRIVANE", "MIXED", "\"open'"},
        {"DRIVANE", "LONE", "\""},
        {"DRIVANE", "INLINE", "value ; not a comment"},
        {"DRIVANE", "EQ", "a=b"},
        {"DRIVANE", "DUP", "first"},
        {"OTHER", "X", "1"},
        {"UNCLOSED", "Y", "2"},
        {"DRIVANE", "MISSING", "<default>"},
        {"DRIVANE", ";COMMENTED", "<default>"},
        {"DRIVANE", "COMMENTED", "<default>"},
        {"DRIVANE", "INDENTED", "<default>"},
        {"DRIVANE", "NOEQUALS", "<default>"},
        {"DRIVANE", "LATER", "<default>"},  // the first of two sections of one name is the one used
        {"", "TOP", "<default>"},
        {"MISSING", "PLAIN", "<default>"},
    };
    IniFile ini(path);
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
    }
}

TEST_F(IniFileTest, ReadStringGivesTheDefaultWithoutAFile) {
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("DRIVANE", "PLAIN", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("DRIVANE", "PLAIN", ""), "");
    // Reading must not leave a folder behind; only a write may create it.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(IniFileTest, ReadStringCutsToTheBufferAndAtNul) {
    const std::string longValue(3000, 'v');
    // The s suffix keeps the NUL inside the literal; as a plain C string it would end at "ab" and
    // the cut at NUL would go untested. FIT is exactly as long as the limit of 2047 bytes, to show
    // that nothing is lost at the edge.
    WriteBytes(path, "[S]\nLONG=" + longValue + "\nFIT=" + std::string(2047, 'f') + "\nNUL=ab\0cd\n"s);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "LONG", ""), std::string(2047, 'v'));
    EXPECT_EQ(ini.ReadString("S", "FIT", ""), std::string(2047, 'f'));
    EXPECT_EQ(ini.ReadString("S", "NUL", ""), "ab");
    // The default passes through the same cuts as a stored value: 3000 bytes come back as 2047,
    // and text after a NUL is dropped.
    EXPECT_EQ(ini.ReadString("S", "MISSING", longValue), std::string(2047, 'v'));
    EXPECT_EQ(ini.ReadString("S", "MISSING", "de\0f"s), "de");
}

TEST_F(IniFileTest, ReadIntegerAndReadBool) {
    struct Case {
        std::string text;  // nullopt-like "<none>" leaves the key out
        int def;
        int integer;
        bool defBool;
        bool boolean;
    };
    // Hex digits fill 32 bits, so 0xFFFFFFFF reads as -1, while 0x100000000 needs a 33rd bit and
    // gives the default. Decimal 2147483648 is one past the largest int and gives the default too.
    // ReadBool is true for a number other than 0 and falls back to its own default where
    // ReadInteger would. Quotes come off before the number is read, but blanks inside them stay:
    // "12" in quotes is 12, " 12 " is no number.
    const Case cases[] = {
        {"30", -1, 30, false, true},
        {"0x1E", -1, 30, false, true},
        {"0X1e", -1, 30, false, true},
        {"0x", -1, -1, true, true},
        {"-5", 0, -5, false, true},
        {"+7", 0, 7, false, true},
        {"2147483648", -1, -1, false, false},
        {"12a", 9, 9, true, true},
        {"0xFFFFFFFF", 0, -1, false, true},
        {"0x100000000", 4, 4, false, false},
        {"2", 0, 2, false, true},
        {"1", 0, 1, false, true},
        {"0", 5, 0, true, false},
        {"yes", 3, 3, true, true},
        {"yes", 3, 3, false, false},
        {"", -1, -1, true, true},  // CHANGETIME= holds no number
        {"\" 12 \"", 8, 8, false, false},
        {"\"12\"", 8, 12, false, true},
        {"<none>", 6, 6, true, true},
        {"<none>", 6, 6, false, false},
    };
    std::string text = "[DRIVANE]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].text != "<none>") {
            text += "K" + std::to_string(i) + "=" + cases[i].text + "\n";
        }
    }
    WriteBytes(path, text);
    IniFile ini(path);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Appended rather than "K" + to_string: GCC 12's -Wstringop-overflow false alarm at -O3.
        std::string key = "K";
        key += std::to_string(i);
        EXPECT_EQ(ini.ReadInteger("DRIVANE", key, c.def), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(ini.ReadBool("DRIVANE", key, c.defBool), c.boolean) << '"' << c.text << '"';
    }
}

TEST_F(IniFileTest, ReadSectionListsKeyNamesInFileOrder) {
    // Lines without an equals sign, comments and a line with an empty name are passed over. Names
    // that differ only in case are both listed, and a NUL ends a name as it ends a value. The
    // second section of the same name adds nothing.
    WriteBytes(path,
               "KEYLESS=1\n"
               "[A]\n"
               "Zeta=1\n"
               "; skipped=1\n"
               "junk line\n"
               "  alpha  = 2\n"
               "=no name\n"
               "\n"
               "zeta=3\n"
               "NUL\0CUT=4\n"s
               "[B]\n"
               "OTHER=1\n"
               "[a]\n"
               "LATER=1\n");
    IniFile ini(path);
    // The list starts with a leftover entry to show that ReadSection replaces the contents rather
    // than appending, also when the section or the whole file is missing.
    std::vector<std::string> names = {"stale"};
    ini.ReadSection("a", names);
    EXPECT_THAT(names, ElementsAre("Zeta", "alpha", "zeta", "NUL"));
    ini.ReadSection("MISSING", names);
    EXPECT_THAT(names, IsEmpty());

    IniFile missing(home.file("none.ini"));
    names = {"stale"};
    missing.ReadSection("A", names);
    EXPECT_THAT(names, IsEmpty());
}

// The whole list, also beyond the 16 KiB a list of names once had to fit in.
TEST_F(IniFileTest, ReadSectionListsEveryNameWhole) {
    std::string text = "[S]\n";
    std::vector<std::string> expected;
    // These 3000 names come to 19,890 characters (40 + 450 + 5,400 + 14,000 for one to four
    // digits), already past 16,384. The name added after the loop is longer than that limit by
    // itself.
    for (int i = 0; i < 3000; ++i) {
        expected.push_back("DIR" + std::to_string(i));
        text += expected.back() + "=/pictures/" + std::to_string(i) + "\n";
    }
    expected.push_back(std::string(20000, 'n'));
    text += expected.back() + "=1\n";
    WriteBytes(path, text);
    std::vector<std::string> names;
    IniFile(path).ReadSection("S", names);
    EXPECT_EQ(names, expected);
}

TEST_F(IniFileTest, LineEndsAndByteOrderMarkRead) {
    // The same three keys under LF, CRLF, CR and mixed line ends, with and without an end on the
    // last line, and behind a UTF-8 byte-order mark. The mark must not become part of the first
    // header, or section A would not be found.
    const std::string cases[] = {
        "[A]\nX=1\nY=2\n[B]\nZ=3\n", "[A]\r\nX=1\r\nY=2\r\n[B]\r\nZ=3\r\n",
        "[A]\rX=1\rY=2\r[B]\rZ=3\r", "[A]\r\nX=1\rY=2\n[B]\r\nZ=3",
        "[A]\nX=1\nY=2\n[B]\nZ=3",   "\xEF\xBB\xBF[A]\r\nX=1\r\nY=2\r\n\r\n[B]\r\nZ=3\r\n",
    };
    for (const std::string& text : cases) {
        WriteBytes(path, text);
        IniFile ini(path);
        // Each value is one character, so a lost key shortens the joined text and a stray carriage
        // return lengthens it.
        EXPECT_EQ(ini.ReadString("A", "X", "") + ini.ReadString("A", "Y", "") + ini.ReadString("B", "Z", ""),
                  "123")
            << text;
        std::vector<std::string> names;
        ini.ReadSection("A", names);
        EXPECT_THAT(names, ElementsAre("X", "Y")) << text;
    }
}

// --- writing ---------------------------------------------------------------------------------------

// A new file takes the system's own line end (CRLF on Windows, LF on Linux).
const std::string nl(kNativeLineEnd);

TEST_F(IniFileTest, FirstWriteCreatesFolderFileSectionAndKey) {
    IniFile ini(path);
    ini.WriteBool("DRIVANE", "STRETCH", false);
    EXPECT_EQ(ReadBytes(path), "[DRIVANE]" + nl + "STRETCH=0" + nl);

    // An existing key is changed where it stands, while new keys go to the end of the section in
    // the order written; STRETCH therefore stays first.
    ini.WriteBool("DRIVANE", "STRETCH", true);
    ini.WriteInteger("DRIVANE", "CHANGETIME", -1);
    ini.WriteInteger("DRIVANE", "INTERVAL", 30);
    EXPECT_EQ(ReadBytes(path),
              "[DRIVANE]" + nl + "STRETCH=1" + nl + "CHANGETIME=-1" + nl + "INTERVAL=30" + nl);
    EXPECT_EQ(ini.ReadInteger("DRIVANE", "CHANGETIME", 0), -1);
}

TEST_F(IniFileTest, EditsChangeOnlyTheKeyLine) {
    struct Case {
        const char* name;
        std::string before;
        std::string section, key;
        std::optional<std::string> value;  // nullopt deletes the key
        std::string after;
    };
    // The UTF-8 byte-order mark has to remain the first three bytes, so a section added to a file
    // of nothing else goes after it.
    const std::string bom = "\xEF\xBB\xBF";
    // A new key goes after the last line of its section that is not blank, and a new section goes
    // to the end of the file. Added lines take the line end the file already uses: where the first
    // line ends in CRLF and the second in LF, the new section gets CRLF. Only a file with no line
    // end at all takes the system's. A replaced line keeps its own line end, or the lack of one,
    // and the file's spelling of the key, but loses the blanks around name and value and any text
    // after the old value.
    const Case cases[] = {
        {"new key before the blank line of the next section", "[A]\nX=1\n\n[B]\nY=2\n", "A", "Z", "3",
         "[A]\nX=1\nZ=3\n\n[B]\nY=2\n"},
        {"new key after a trailing comment", "[A]\nX=1\n; note\n\n\n", "A", "Z", "3",
         "[A]\nX=1\n; note\nZ=3\n\n\n"},
        {"new key in an empty section", "[A]\n[B]\n", "A", "Z", "3", "[A]\nZ=3\n[B]\n"},
        {"new key after a last line without line end", "[A]\nX=1", "A", "Z", "3", "[A]\nX=1\nZ=3\n"},
        {"new section at the end", "[A]\nX=1\n", "B", "Y", "2", "[A]\nX=1\n[B]\nY=2\n"},
        {"new section after a last line without line end", "[A]\nX=1", "B", "Y", "2", "[A]\nX=1\n[B]\nY=2\n"},
        {"new section in an empty file", "", "B", "Y", "2", "[B]" + nl + "Y=2" + nl},
        {"new section in a file of only a byte-order mark", bom, "B", "Y", "2",
         bom + "[B]" + nl + "Y=2" + nl},
        {"new section in a file without line ends", "junk", "B", "Y", "2",
         "junk" + nl + "[B]" + nl + "Y=2" + nl},
        {"CRLF file: replace", "[A]\r\nX=1\r\n; c\r\n", "A", "X", "22", "[A]\r\nX=22\r\n; c\r\n"},
        {"CRLF file: new key and section use CRLF", "[A]\r\nX=1\r\n", "A", "Y", "2", "[A]\r\nX=1\r\nY=2\r\n"},
        {"CRLF file: new section", "[A]\r\nX=1\n", "B", "Y", "2", "[A]\r\nX=1\n[B]\r\nY=2\r\n"},
        {"CR file: new key", "[A]\rX=1\r", "A", "Y", "2", "[A]\rX=1\rY=2\r"},
        {"replace keeps every other byte",
         bom + "TOP=1\r\n[A]\n  x = old ; note\r\njunk \x01\xff\n;X=c\n  [B]  \nX=b\n"s, "A", "X", "new",
         bom + "TOP=1\r\n[A]\nx=new\r\njunk \x01\xff\n;X=c\n  [B]  \nX=b\n"s},
        {"replace a last line without line end", "[A]\nX=1", "A", "X", "2", "[A]\nX=2"},
        {"names match ignoring case and keep the file's spelling", "[Drivane]\nStretch=1\n", "DRIVANE",
         "STRETCH", "0", "[Drivane]\nStretch=0\n"},
        {"names passed with blanks are trimmed", "[A]\nX=1\n", " a\t", " x ", "2", "[A]\nX=2\n"},
        {"the first of duplicate keys is replaced", "[A]\nK=1\nK=2\n", "A", "k", "3", "[A]\nK=3\nK=2\n"},
        {"the first of duplicate sections is used", "[A]\nX=1\n[B]\n[A]\nY=1\n", "A", "Y", "2",
         "[A]\nX=1\nY=2\n[B]\n[A]\nY=1\n"},
        {"keys before any section are not a section", "Y=1\n", "", "Y", "2", "Y=1\n[]\nY=2\n"},
        {"delete", "[A]\nX=1\nY=2\n", "A", "X", std::nullopt, "[A]\nY=2\n"},
        {"delete the first of duplicate keys", "[A]\nK=1\nk=2\n", "A", "K", std::nullopt, "[A]\nk=2\n"},
        {"delete a last line without line end", "[A]\nX=1\nY=2", "A", "Y", std::nullopt, "[A]\nX=1\n"},
        {"delete keeps CRLF", "[A]\r\nX=1\r\nY=2\r\n", "A", "x", std::nullopt, "[A]\r\nY=2\r\n"},
        {"delete a missing key", "[A]\nX=1\n", "A", "Y", std::nullopt, "[A]\nX=1\n"},
        {"delete in a missing section", "[A]\nX=1\n", "B", "X", std::nullopt, "[A]\nX=1\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.before);
        IniFile ini(path);
        if (c.value) {
            ini.WriteString(c.section, c.key, *c.value);
        } else {
            ini.DeleteKey(c.section, c.key);
        }
        // The whole file is compared, so a change to any byte outside the edited line fails the
        // case.
        EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    }
}

// UTF-16 LE behind its byte-order mark (Notepad's "Unicode"), bytes of UTF-8 text.
std::string Utf16Le(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    // Iterating a QString gives UTF-16 code units, not characters, so one beyond the 16-bit range
    // arrives as two units and needs no special care here.
    for (const QChar c : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))) {
        // Low byte first: U+00FC, the u with two dots used below, becomes FC 00.
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

// The system's profile functions read such a file and write it back in UTF-16: so does Drivane, never
// mixing in 8-bit lines.
TEST_F(IniFileTest, Utf16FileIsReadAndWrittenBackAsUtf16) {
    // Kept apart because no edit below touches this section; each expected file is built around
    // the same text.
    const std::string folders =
        "[DIRECTORIES]\r\nDIR0=C:\\Fotos M\xC3\xBCller\r\nDIR1=C:\\\xF0\x9F\x8C\x84\r\n";
    WriteBytes(path, Utf16Le("[DRIVANE]\r\nTILE=1\r\n" + folders));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("DRIVANE", "TILE", ""), "1");
    EXPECT_EQ(ini.ReadString("DIRECTORIES", "DIR0", ""), "C:\\Fotos M\xC3\xBCller");
    EXPECT_EQ(ini.ReadString("DIRECTORIES", "DIR1", ""), "C:\\\xF0\x9F\x8C\x84");  // a surrogate pair
    std::vector<std::string> names;
    ini.ReadSection("DIRECTORIES", names);
    EXPECT_THAT(names, ElementsAre("DIR0", "DIR1"));

    // Three kinds of edit in one file: a replaced value, a new key in a section that is not the
    // last, and a new section. Names and values are passed as UTF-8 and have to reach the disk as
    // two-byte units, line ends included.
    ini.WriteBool("DRIVANE", "TILE", false);
    ini.WriteString("DRIVANE", "ACTUALFILE", "C:\\\xE5\x86\x99\xE7\x9C\x9F\\a.jpg");
    ini.WriteBool("CHECKED", "DIR0", true);
    EXPECT_EQ(ReadBytes(path),
              Utf16Le("[DRIVANE]\r\nTILE=0\r\nACTUALFILE=C:\\\xE5\x86\x99\xE7\x9C\x9F\\a.jpg\r\n" + folders +
                      "[CHECKED]\r\nDIR0=1\r\n"));
    ini.DeleteKey("DRIVANE", "ACTUALFILE");
    EXPECT_EQ(ReadBytes(path), Utf16Le("[DRIVANE]\r\nTILE=0\r\n" + folders + "[CHECKED]\r\nDIR0=1\r\n"));
    // A fresh access object reads the file from the disk again.
    EXPECT_EQ(IniFile(path).ReadString("DIRECTORIES", "DIR0", ""), "C:\\Fotos M\xC3\xBCller");

    WriteBytes(path, "\xFF\xFE");  // the mark alone: an empty UTF-16 file
    // With no line to learn from, the mark alone decides the encoding, and the line end is the
    // system's own.
    IniFile(path).WriteString("DRIVANE", "STRETCH", "0");
    EXPECT_EQ(ReadBytes(path), Utf16Le("[DRIVANE]" + nl + "STRETCH=0" + nl));
}

TEST_F(IniFileTest, ValuesReadBackAsWritten) {
    struct Case {
        std::string value;
        std::string line;  // as it must appear in the file
    };
    // Quotes are added just where reading would otherwise strip something: blanks at either end,
    // or a matching pair that belongs to the value. The value "quoted", its quotes included, is
    // stored with a second pair around it, and reading takes off only the outer one. A single
    // quote mark or an unmatched pair is stored bare, because reading leaves it alone.
    const Case cases[] = {
        {"plain", "V=plain"},
        {"", "V="},
        {"/home/ann/Pictures/trailing blank ", "V=\"/home/ann/Pictures/trailing blank \""},
        {" leading", "V=\" leading\""},
        {"\tboth\t", "V=\"\tboth\t\""},
        {" ", "V=\" \""},
        {"\"quoted\"", "V=\"\"quoted\"\""},
        {"'single'", "V=\"'single'\""},
        {"\"\"", "V=\"\"\"\""},
        {"\"", "V=\""},
        {"'", "V='"},
        {"\"open'", "V=\"open'"},
        {"a ; b", "V=a ; b"},
        {"x=y", "V=x=y"},
        {"in \"the\" middle", "V=in \"the\" middle"},
        {"Bilder/\xc3\xa9t\xc3\xa9", "V=Bilder/\xc3\xa9t\xc3\xa9"},
    };
    for (const Case& c : cases) {
        // Without the old file the write starts from nothing, so the file must hold exactly one
        // header and one key line.
        std::filesystem::remove(path);
        IniFile(path).WriteString("S", "V", c.value);
        EXPECT_EQ(ReadBytes(path), "[S]" + nl + c.line + nl) << '"' << c.value << '"';
        EXPECT_EQ(IniFile(path).ReadString("S", "V", "<default>"), c.value);
    }
}

TEST_F(IniFileTest, NamesAndValuesEndAtANul) {
    IniFile ini(path);
    // Everything from the NUL on is dropped before writing, and lookup and delete cut their names
    // the same way, so the untrimmed names still find the key.
    ini.WriteString("S\0x"s, "K\0y"s, "v\0z"s);
    EXPECT_EQ(ReadBytes(path), "[S]" + nl + "K=v" + nl);
    EXPECT_EQ(ini.ReadString("S\0x"s, "K\0y"s, ""), "v");
    ini.DeleteKey("S\0x"s, "K\0y"s);
    // Deleting the last key leaves the section's header in place.
    EXPECT_EQ(ReadBytes(path), "[S]" + nl);
}

TEST_F(IniFileTest, NamesAndValuesThatWouldBreakTheFileAreRefused) {
    struct Case {
        std::string section, key, value;
    };
    // Each of these would read back as something else. A line break starts a new line, K=X with
    // value v would read as key K with value X=v, a leading bracket or semicolon turns the key
    // into a header or a comment, and a closing bracket ends the section name early. A line break
    // at the end of a name is refused too, not trimmed away like a blank.
    const Case cases[] = {
        {"S", "K", "two\nlines"}, {"S", "K", "two\rlines"}, {"S", "K", "\r\n"}, {"S", "K\nX", "v"},
        {"S", "K=X", "v"},        {"S", "[K", "v"},         {"S", ";K", "v"},   {"S\rT", "K", "v"},
        {"S]T", "K", "v"},        {"S\n", "K", "v"},
    };
    const std::string before = "[S]\nK=1\n";
    for (const Case& c : cases) {
        WriteBytes(path, before);
        IniFile ini(path);
        EXPECT_THAT([&] { ini.WriteString(c.section, c.key, c.value); }, WriteError());
        EXPECT_EQ(ReadBytes(path), before);
    }
    // The same refusal with no file present: the write has to fail before it creates one. Let
    // through, this value would have added a second key, B=2.
    std::filesystem::remove(path);
    EXPECT_THAT([&] { IniFile(path).WriteString("S", "K", "a\nB=2"); }, WriteError());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// --- failing writes --------------------------------------------------------------------------------

TEST_F(IniFileTest, WriteFailsWhenTheFolderCannotBeMade) {
    // A plain file takes the place of the parent folder, so the settings folder cannot be created
    // beneath it. The write reports that by throwing, whereas the delete stays silent and the read
    // gives its default.
    WriteBytes(home.file(".config"), "a file where the folder should be");
    IniFile ini(path);
    EXPECT_THAT([&] { ini.WriteString("DRIVANE", "STRETCH", "1"); }, WriteError());
    EXPECT_NO_THROW(ini.DeleteKey("DRIVANE", "STRETCH"));
    EXPECT_EQ(ini.ReadString("DRIVANE", "STRETCH", "<default>"), "<default>");
}

TEST_F(IniFileTest, SomethingOtherThanAFileIsNeitherReadNorReplaced) {
    std::filesystem::create_directories(path);  // a folder
    ExpectNeitherReadNorReplaced([&] { return std::filesystem::is_directory(path); });
}

// A delete has nothing to do here, and it must not create the folder the way a first write does.
TEST_F(IniFileTest, DeleteKeyWithoutAFileDoesNothing) {
    EXPECT_NO_THROW(IniFile(path).DeleteKey("DRIVANE", "STRETCH"));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// --- damaged and big files -------------------------------------------------------------------------

TEST_F(IniFileTest, BinaryJunkReadsByTheSameRules) {
    std::string junk;
    // All 256 byte values in order, twice over, so the text before the first header already holds
    // NULs, both line-end bytes and bytes that are not valid UTF-8.
    for (int round = 0; round < 2; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            junk += static_cast<char>(byte);
        }
    }
    // The slice starts at byte 14, just past the carriage return (13), and its 200 bytes stop
    // before the next line feed, so it forms a single line inside section A.
    const std::string before =
        junk + "\n[A]\nK=v\n" + junk.substr(14, 200) + "\nBIN=a\0b\xff\nHIGH=\x80\xfe\n"s;
    WriteBytes(path, before);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "K", ""), "v");
    EXPECT_EQ(ini.ReadString("A", "BIN", ""), "a");
    EXPECT_EQ(ini.ReadString("A", "HIGH", ""), "\x80\xfe");
    std::vector<std::string> names;
    ini.ReadSection("A", names);
    // In the slice the equals sign is byte 61, so the key name runs from byte 14 to byte 60, which
    // makes 47 bytes.
    EXPECT_THAT(names, ElementsAre("K", std::string(junk.substr(14, 47)), "BIN", "HIGH"));

    ini.WriteString("A", "NEW", "1");
    // Adding a key must carry the undecodable bytes over unchanged; the edit does not tidy up the
    // rest of the file.
    EXPECT_EQ(ReadBytes(path), before + "NEW=1\n");
}

TEST_F(IniFileTest, VeryLongLinesRead) {
    const std::string huge(100000, 'x');
    // Only values are cut to 2047 bytes. Section and key names of 100,000 bytes are matched whole,
    // and the long line without an equals sign is passed over without hiding the key after it.
    WriteBytes(path, "[A]\nLONG=" + huge + "\n" + huge + "\nAFTER=1\n[" + huge + "]\nK=2\n" + huge + "=3\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "LONG", ""), std::string(2047, 'x'));
    EXPECT_EQ(ini.ReadString("A", "AFTER", ""), "1");
    EXPECT_EQ(ini.ReadString(huge, "K", ""), "2");
    EXPECT_EQ(ini.ReadString(huge, huge, ""), "3");
}

TEST_F(IniFileTest, KeyNamesRepeatAcrossSections) {
    // Folder sections all hold the same keys; each lookup must stay in its own section.
    std::string text;
    // An empty section follows each folder section. A lookup that ran on past its own section
    // would find the next folder's PATH instead of the default.
    for (int i = 0; i < 400; ++i) {
        text += "[FOLDER" + std::to_string(i) + "]\nPATH=/p" + std::to_string(i) +
                "\nSUB=" + std::to_string(i % 2) + "\n[EMPTY" + std::to_string(i) + "]\n";
    }
    WriteBytes(path, text);
    IniFile ini(path);
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(ini.ReadString("FOLDER" + n, "PATH", ""), "/p" + n);
        // The default is true, so a key that was not found would show up at every even number,
        // where 0 is stored.
        ASSERT_EQ(ini.ReadBool("FOLDER" + n, "SUB", true), i % 2 == 1);
        ASSERT_EQ(ini.ReadString("EMPTY" + n, "PATH", "<default>"), "<default>");
    }
}

TEST_F(IniFileTest, FiftyThousandKeysReadThroughOneObject) {
    constexpr int kKeys = 50000;
    std::string text = "; hand-edited\n[DRIVANE]\n";
    for (int i = 0; i < kKeys; ++i) {
        text += "KEY" + std::to_string(i) + "=value" + std::to_string(i) + "\n";
    }
    WriteBytes(path, text);

    // Two objects on one path: the first does all the reading and has its parsed copy when the
    // second changes the file.
    IniFile ini(path);
    IniFile other(path);
    for (int i = 0; i < kKeys; ++i) {
        // Halfway through, the other object changes the very last key, using a lower-case name.
        // The reader must notice that the file changed although it has already answered 25,000
        // lookups.
        if (i == kKeys / 2) {
            other.WriteString("DRIVANE", "key" + std::to_string(kKeys - 1), "changed");  // a nested handler
        }
        const std::string expected = i == kKeys - 1 ? "changed" : "value" + std::to_string(i);
        ASSERT_EQ(ini.ReadString("DRIVANE", "key" + std::to_string(i), ""), expected);
    }
    std::vector<std::string> names;
    ini.ReadSection("DRIVANE", names);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "KEY0");
    // The count is unchanged because the write in between matched KEY49999 despite the case and
    // replaced it rather than adding a key.
    EXPECT_EQ(names.size(), std::size_t{kKeys});
}

TEST_F(IniFileTest, RandomFilesKeepOtherKeysThroughEdits) {
    // Whatever the bytes, an edit must leave every other readable key as it was.
    const std::string alphabet = "[]=; \t\r\n\"'aAbB\xff"s + '\0';
    // The alphabet's letters are a and b, so these are the names of up to two letters it can
    // spell, with case ignored.
    const std::vector<std::string> sections = {"", "a", "b", "ab", "ba", "aa", "bb"};
    auto readAll = [&](IniFile& ini) {
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> all;
        for (const std::string& section : sections) {
            std::vector<std::string> names;
            ini.ReadSection(section, names);
            for (const std::string& name : names) {
                // The edited key is left out under either case. After a delete, a later duplicate
                // of it may come into view, and that is no fault.
                const bool edited = section == "a" && (name == "b" || name == "B");
                // An entry in the map appears only when there is a key to record, so a section a
                // that the write itself creates does not make the two maps differ.
                if (!edited) {
                    all[section].emplace_back(name, ini.ReadString(section, name, "<default>"));
                }
            }
        }
        return all;
    };
    // A fixed seed gives the same files on every run, so a failing round can be repeated. Plain
    // remainders are used because the engine's numbers are set by the standard, while those of the
    // library's distributions are not.
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const std::size_t length = random() % 120;
        for (std::size_t i = 0; i < length; ++i) {
            text += alphabet[random() % alphabet.size()];
        }
        WriteBytes(path, text);
        IniFile ini(path);
        const auto before = readAll(ini);
        if (round % 2 == 0) {
            ini.WriteString("a", "b", "new");
            EXPECT_EQ(IniFile(path).ReadString("a", "b", "<default>"), "new") << testing::PrintToString(text);
        } else {
            ini.DeleteKey("a", "b");
        }
        // Read through a new object, so the comparison is with the bytes on the disk and not with
        // what the editing object remembers.
        IniFile fresh(path);
        EXPECT_EQ(readAll(fresh), before) << testing::PrintToString(text);
    }
}

// --- the parsed copy -------------------------------------------------------------------------------

TEST_F(IniFileTest, ParsedCopyFollowsTheFile) {
    WriteBytes(path, "[DRIVANE]\nSTRETCH=1\n");
    IniFile reader(path);
    ASSERT_EQ(reader.ReadString("DRIVANE", "STRETCH", ""), "1");

    // The file keeps its size when 1 becomes 0, so the reader cannot tell from the size that its
    // copy is out of date.
    IniFile(path).WriteString("DRIVANE", "STRETCH", "0");
    EXPECT_EQ(reader.ReadString("DRIVANE", "STRETCH", ""), "0");

    WriteBytes(path, "[DRIVANE]\nSTRETCH=1\nMORE=1\n");  // an editor rewriting the file in place
    EXPECT_EQ(reader.ReadString("DRIVANE", "STRETCH", ""), "1");

    // The reader's own write must not make it trust its copy afterwards: another object then
    // deletes MORE, and that has to be seen while the 2 just written survives.
    reader.WriteString("DRIVANE", "STRETCH", "2");
    IniFile(path).DeleteKey("DRIVANE", "MORE");
    EXPECT_EQ(reader.ReadString("DRIVANE", "MORE", "<default>"), "<default>");
    EXPECT_EQ(reader.ReadString("DRIVANE", "STRETCH", ""), "2");

    // A removed file counts as a change as well; the old copy must not go on answering.
    std::filesystem::remove(path);
    EXPECT_EQ(reader.ReadString("DRIVANE", "STRETCH", "<default>"), "<default>");
}

TEST_F(IniFileTest, ParsedCopyOfALongUnchangedFileFollowsReplacementsOfTheSameSize) {
    // A copy taken well after the file's last write is trusted on its size and write time alone on Windows.
    WriteBytes(path, "[DRIVANE]\nSTRETCH=1\n");
    // Set back an hour, so that the reader's copy is taken long after the file's last write.
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    IniFile reader(path);
    ASSERT_EQ(reader.ReadString("DRIVANE", "STRETCH", ""), "1");
    // The second read meets an unchanged file, the case in which the parsed copy may be used
    // again.
    ASSERT_EQ(reader.ReadString("DRIVANE", "STRETCH", ""), "1");

    // Both replacements leave the file at 20 bytes, so its size never gives the change away. Doing
    // it twice shows that the copy taken after the first replacement is not held on to either.
    IniFile(path).WriteString("DRIVANE", "STRETCH", "0");
    EXPECT_EQ(reader.ReadString("DRIVANE", "STRETCH", ""), "0");
    IniFile(path).WriteString("DRIVANE", "STRETCH", "2");
    EXPECT_EQ(reader.ReadString("DRIVANE", "STRETCH", ""), "2");
}

}  // namespace
}  // namespace drivane
