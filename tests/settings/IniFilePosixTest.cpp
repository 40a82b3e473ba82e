#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "settings/IniFile.h"
#include "settings/IniFileFixture.h"

// The settings file's failures that only Linux can stage: a file size limit, a read-only folder, a named
// pipe.
namespace drivane {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using ::testing::ElementsAre;

// Makes every write past `bytes` fail with EFBIG, even for root, who ignores folder permissions.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string before = "[DRIVANE]\nSTRETCH=1\nFOLDER=/home/ann/Pictures\n";
    WriteBytes(path, before);
    IniFile ini(path);
    ASSERT_EQ(ini.ReadString("DRIVANE", "STRETCH", ""), "1");  // the object holds a parsed copy now
    {
        const FileSizeLimit limit(10);  // smaller than the file with or without the key
        EXPECT_THAT([&] { ini.WriteString("DRIVANE", "STRETCH", "0"); }, WriteError());
        EXPECT_NO_THROW(ini.DeleteKey("DRIVANE", "STRETCH"));
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_THAT(test::EntryNames(folder), ElementsAre("drivane.ini"));
    EXPECT_EQ(ini.ReadString("DRIVANE", "STRETCH", ""), "1");
}

TEST_F(IniFileTest, ReadOnlyFolderFailsWritesAndIgnoresDeletes) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root ignores folder permissions; the file size limit test covers this path";
    }
    const std::string before = "[DRIVANE]\nSTRETCH=1\n";
    WriteBytes(path, before);
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    IniFile ini(path);
    EXPECT_THAT([&] { ini.WriteString("DRIVANE", "STRETCH", "0"); }, WriteError());
    EXPECT_NO_THROW(ini.DeleteKey("DRIVANE", "STRETCH"));
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_THAT(test::EntryNames(folder), ElementsAre("drivane.ini"));
}

TEST_F(IniFileTest, ANamedPipeIsNeitherReadNorReplaced) {
    std::filesystem::create_directories(folder);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    ExpectNeitherReadNorReplaced([&] { return std::filesystem::is_fifo(path); });
}

}  // namespace
}  // namespace drivane
