#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <cstring>

#include "app/InstanceAddress.h"
#include "app/InstanceFixture.h"
#include "support/ScopedEnvironment.h"

namespace drivane {
namespace {

using namespace std::chrono_literals;
using test::RunBeside;
using Outcome = SingleInstance::Outcome;
using SingleInstancePosixTest = test::InstanceTest;

TEST_F(SingleInstancePosixTest, TheSocketIsTheUsersOnly) {
    SingleInstance running(Address());
    ASSERT_EQ(running.Claim(Command::Start), Outcome::Claimed);
    running.Listen();
    struct stat info {};
    ASSERT_EQ(::stat(Address().serverName.toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
}

// What a copy killed outright leaves: its lock file, naming a process that is gone, and with `socket` its
// socket file, bound and never listened on, as one is after its process has gone.
void LeaveAKilledCopysFiles(const InstanceAddress& address, bool socket) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(address.lockFile);
        bool ready = lock.tryLock(0);
        if (socket) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un name{};
            name.sun_family = AF_UNIX;
            std::strncpy(name.sun_path, address.serverName.toLocal8Bit().constData(),
                         sizeof(name.sun_path) - 1);
            ready = ready && ::bind(fd, reinterpret_cast<sockaddr*>(&name), sizeof(name)) == 0;
        }
        ::_exit(ready ? 0 : 1);  // no clean-up at all, as with kill -9
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the killed copy could not set up";
}

// A copy killed outright leaves its lock file and its socket file behind; the next start runs all the same.
TEST_F(SingleInstancePosixTest, AKilledCopyNeverBlocksTheNext) {
    const InstanceAddress address = Address();
    ASSERT_NO_FATAL_FAILURE(LeaveAKilledCopysFiles(address, /*socket=*/true));
    ASSERT_TRUE(QFile::exists(address.lockFile));
    ASSERT_TRUE(QFile::exists(address.serverName));

    SingleInstance next(address, 2s);
    EXPECT_EQ(next.Claim(Command::Start), Outcome::Claimed);
    next.Listen();
    EXPECT_TRUE(next.ServerProblem().isEmpty()) << next.ServerProblem().toStdString();
    next.Serve();
    Outcome later{};
    RunBeside([&] { later = SingleInstance(address, 5s).Claim(Command::Show); });
    EXPECT_EQ(later, Outcome::HandedOver);
}

// A start killed while it removed a killed copy's stale lock leaves its removal lock (".rmlock") empty, as
// it was made and not yet written. QLockFile keeps such a removal lock for 30 s, longer than a start waits;
// the next start removes it once it has been empty for two seconds, then the stale lock.
TEST_F(SingleInstancePosixTest, AnEmptyRemovalLockLeftByAKilledStartNeverBlocksTheNext) {
    const InstanceAddress address = Address();
    ASSERT_NO_FATAL_FAILURE(LeaveAKilledCopysFiles(address, /*socket=*/false));
    QFile removal(address.lockFile + QStringLiteral(".rmlock"));
    ASSERT_TRUE(removal.open(QIODevice::WriteOnly));
    removal.close();

    SingleInstance next(address, 10s);
    EXPECT_EQ(next.Claim(Command::Start), Outcome::Claimed);
}

TEST(InstanceAddressTest, CompositorsOfTheSameNameInOtherRuntimeFoldersAreOtherSessions) {
    // Folders open to others, as no runtime folder may be: Qt puts its runtime files elsewhere then, the
    // same place for both; the compositors' sockets are still in them.
    const QTemporaryDir one;
    const QTemporaryDir other;
    for (const QTemporaryDir* folder : {&one, &other}) {
        ASSERT_TRUE(folder->isValid());
        ASSERT_EQ(::chmod(folder->path().toLocal8Bit().constData(), 0755), 0);
    }
    test::ScopedEnvironment environment;
    environment.Set("WAYLAND_DISPLAY", "wayland-1");
    environment.Set("XDG_RUNTIME_DIR", one.path().toStdString());
    const InstanceAddress first = SessionInstanceAddress();
    EXPECT_EQ(SessionInstanceAddress().lockFile, first.lockFile) << "the same session, the same copy";
    environment.Set("XDG_RUNTIME_DIR", other.path().toStdString());
    EXPECT_NE(SessionInstanceAddress().lockFile, first.lockFile);
    environment.Set("WAYLAND_DISPLAY", "wayland-2");
    EXPECT_NE(SessionInstanceAddress().serverName, first.serverName);
}

}  // namespace
}  // namespace drivane
