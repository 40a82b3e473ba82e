// The settings file against the system's own profile functions, which the settings were designed against:
// what GetPrivateProfileStringW reads in a file is what Drivane reads, and what Drivane writes the system
// reads as written, in the encodings and line ends the system uses.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/WideText.h"
#include "settings/IniFile.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// UTF-16 LE behind its byte-order mark, from UTF-8 text: the file Notepad saves as "Unicode".
std::string Utf16Le(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : wide::Widen(utf8)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The strings of a list the profile functions return, each ended by a NUL, the list by another.
std::vector<std::string> Strings(const std::vector<wchar_t>& buffer) {
    std::vector<std::string> strings;
    for (const wchar_t* at = buffer.data(); *at != L'\0'; at += wcslen(at) + 1) {
        strings.push_back(wide::Narrow(at));
    }
    return strings;
}

class System {
public:
    explicit System(const std::string& path) : path_(wide::Widen(path)) {}

    std::vector<std::string> Sections() const {
        std::vector<wchar_t> buffer(65536);
        GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()), path_.c_str());
        return Strings(buffer);
    }
    std::vector<std::string> Keys(const std::string& section) const {
        std::vector<wchar_t> buffer(65536);
        GetPrivateProfileStringW(wide::Widen(section).c_str(), nullptr, L"", buffer.data(),
                                 static_cast<DWORD>(buffer.size()), path_.c_str());
        return Strings(buffer);
    }
    std::string Read(const std::string& section, const std::string& key) const {
        wchar_t value[2048] = {};
        GetPrivateProfileStringW(wide::Widen(section).c_str(), wide::Widen(key).c_str(), L"<missing>", value,
                                 2048, path_.c_str());
        return wide::Narrow(value);
    }
    // A value of nullptr deletes the key.
    void Write(const std::string& section, const std::string& key, const char* value) const {
        ASSERT_TRUE(WritePrivateProfileStringW(wide::Widen(section).c_str(), wide::Widen(key).c_str(),
                                               value ? wide::Widen(value).c_str() : nullptr, path_.c_str()));
    }

private:
    std::wstring path_;
};

// Every section, every key and every value of the file, as the system reads them and as Drivane does.
void ExpectDrivaneReadsAsTheSystem(const std::string& path) {
    const System system(path);
    IniFile ini(path);
    const std::vector<std::string> sections = system.Sections();
    EXPECT_FALSE(sections.empty()) << path;
    for (const std::string& section : sections) {
        std::vector<std::string> keys;
        ini.ReadSection(section, keys);
        EXPECT_EQ(keys, system.Keys(section)) << section;
        for (const std::string& key : keys) {
            EXPECT_EQ(ini.ReadString(section, key, "<missing>"), system.Read(section, key))
                << section << "/" << key;
        }
    }
}

class IniFileOracleTest : public ::testing::Test {
protected:
    test::TempHome home;
    // Each case its own file: the system's profile functions keep a parsed copy of the last files they read.
    std::string File(const std::string& name) const { return home.file(name); }
};

const std::string kFolders =
    "[DIRECTORIES]\r\nDIR0=C:\\Fotos M\xC3\xBCller\r\nDIR1=C:\\\xE5\x86\x99\xE7\x9C\x9F\r\n"
    "DIR2=C:\\\xF0\x9F\x8C\x84 \xCE\xA9\r\n[CHECKED]\r\nDIR0=1\r\nDIR1=0\r\n";

TEST_F(IniFileOracleTest, AUtf16FileReadsAsTheSystemReadsIt) {
    const std::string path = File("unicode.ini");
    WriteBytes(path,
               Utf16Le("[DRIVANE]\r\nTILE=1\r\n  STRETCH = 0 \r\nACTUALFILE=C:\\\xC3\xA9t\xC3\xA9.jpg\r\n" +
                       kFolders));
    ExpectDrivaneReadsAsTheSystem(path);
    EXPECT_EQ(IniFile(path).ReadString("DIRECTORIES", "DIR2", ""), "C:\\\xF0\x9F\x8C\x84 \xCE\xA9");
}

// The same edits through Drivane and through the system, each into its own copy of a UTF-16 file: both stay
// UTF-16 LE, and the system reads Drivane's copy as it reads its own.
TEST_F(IniFileOracleTest, WritesIntoAUtf16FileAreReadAsTheSystemsOwn) {
    const std::string original = Utf16Le("[DRIVANE]\r\nTILE=1\r\nACTUALFILE=C:\\a.jpg\r\n" + kFolders);
    const std::string drivanes = File("drivane.ini");
    const std::string systems = File("system.ini");
    WriteBytes(drivanes, original);
    WriteBytes(systems, original);
    struct Edit {
        const char* section;
        const char* key;
        const char* value;  // nullptr deletes
    };
    const Edit edits[] = {
        {"DRIVANE", "TILE", "0"},
        {"DRIVANE", "LASTFILE", "C:\\a.jpg"},
        {"DRIVANE", "ACTUALFILE", "C:\\\xE5\x86\x99\xE7\x9C\x9F\\\xE3\x82\xBD.jpg"},
        {"DIRECTORIES", "DIR3", "D:\\K\xC3\xA4se \xE2\x82\xAC"},
        {"CHECKED", "DIR1", nullptr},
        {"NEWSECTION", "\xC3\x84", "\xF0\x9F\x8C\x84"},
    };
    IniFile ini(drivanes);
    for (const Edit& edit : edits) {
        if (edit.value) {
            ini.WriteString(edit.section, edit.key, edit.value);
        } else {
            ini.DeleteKey(edit.section, edit.key);
        }
        System(systems).Write(edit.section, edit.key, edit.value);
    }
    EXPECT_TRUE(ReadBytes(drivanes).starts_with("\xFF\xFE"));
    EXPECT_TRUE(ReadBytes(systems).starts_with("\xFF\xFE"));
    const System drivaneSeen(drivanes);
    const System systemSeen(systems);
    EXPECT_EQ(drivaneSeen.Sections(), systemSeen.Sections());
    for (const std::string& section : systemSeen.Sections()) {
        EXPECT_EQ(drivaneSeen.Keys(section), systemSeen.Keys(section)) << section;
        for (const std::string& key : systemSeen.Keys(section)) {
            EXPECT_EQ(drivaneSeen.Read(section, key), systemSeen.Read(section, key)) << section << "/" << key;
        }
    }
    ExpectDrivaneReadsAsTheSystem(drivanes);
}

// A file Drivane starts is the file the system would start: the same bytes, CRLF line ends.
TEST_F(IniFileOracleTest, ANewFileIsTheFileTheSystemWrites) {
    const std::string drivanes = File("new/drivane.ini");
    const std::string systems = File("new/system.ini");
    IniFile ini(drivanes);
    ini.WriteBool("DRIVANE", "STRETCH", false);
    ini.WriteInteger("DRIVANE", "CLOSETIME", 30);
    System(systems).Write("DRIVANE", "STRETCH", "0");
    System(systems).Write("DRIVANE", "CLOSETIME", "30");
    EXPECT_EQ(ReadBytes(drivanes), "[DRIVANE]\r\nSTRETCH=0\r\nCLOSETIME=30\r\n");
    EXPECT_EQ(ReadBytes(drivanes), ReadBytes(systems));
}

// An existing file keeps its own line ends, whatever they are, and reads as the system reads it.
TEST_F(IniFileOracleTest, AnExistingFileKeepsItsLineEnds) {
    const std::string texts[] = {"[DRIVANE]\nTILE=1\n[CHECKED]\nDIR0=1\n",
                                 "[DRIVANE]\r\nTILE=1\r\n[CHECKED]\r\nDIR0=1\r\n"};
    int n = 0;
    for (const std::string& text : texts) {
        const std::string path = File("existing" + std::to_string(n++) + ".ini");
        WriteBytes(path, text);
        IniFile(path).WriteString("DRIVANE", "STRETCH", "1");
        const std::string_view lineEnd = text.find('\r') == std::string::npos ? "\n" : "\r\n";
        EXPECT_EQ(ReadBytes(path), "[DRIVANE]" + std::string(lineEnd) + "TILE=1" + std::string(lineEnd) +
                                       "STRETCH=1" + std::string(lineEnd) + "[CHECKED]" +
                                       std::string(lineEnd) + "DIR0=1" + std::string(lineEnd));
        ExpectDrivaneReadsAsTheSystem(path);
    }
}

}  // namespace
}  // namespace drivane
