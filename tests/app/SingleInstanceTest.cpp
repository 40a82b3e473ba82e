#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <barrier>
#include <memory>
#include <vector>

#include "app/InstanceFixture.h"

namespace drivane {
namespace {

using namespace std::chrono_literals;
using test::RunBeside;
using test::Send;
using Outcome = SingleInstance::Outcome;
using SingleInstanceTest = test::InstanceTest;

TEST_F(SingleInstanceTest, ASecondStartHandsItsCommandToTheFirst) {
    SingleInstance running(Address());
    ASSERT_EQ(running.Claim(Command::Start), Outcome::Claimed);
    running.Listen();
    EXPECT_TRUE(running.ServerProblem().isEmpty()) << running.ServerProblem().toStdString();
    std::vector<Command> carriedOut;
    QObject::connect(&running, &SingleInstance::Commanded, [&](Command c) { carriedOut.push_back(c); });
    running.Serve();

    for (const Command command : {Command::Start, Command::Change, Command::Show, Command::Quit}) {
        Outcome outcome{};
        RunBeside([&] { outcome = SingleInstance(Address(), 5s).Claim(command); });
        EXPECT_EQ(outcome, Outcome::HandedOver);
    }
    EXPECT_EQ(carriedOut,
              (std::vector<Command>{Command::Start, Command::Change, Command::Show, Command::Quit}));
}

TEST_F(SingleInstanceTest, CommandsDuringStartUpWaitForItsEnd) {
    SingleInstance running(Address());
    ASSERT_EQ(running.Claim(Command::Start), Outcome::Claimed);
    running.Listen();
    std::vector<Command> carriedOut;
    QObject::connect(&running, &SingleInstance::Commanded, [&](Command c) { carriedOut.push_back(c); });

    Outcome first{};
    Outcome second{};
    // Answered at once, so that the later start need not wait for a long start-up.
    RunBeside([&] {
        first = SingleInstance(Address(), 5s).Claim(Command::Change);
        second = SingleInstance(Address(), 5s).Claim(Command::Quit);
    });
    EXPECT_EQ(first, Outcome::HandedOver);
    EXPECT_EQ(second, Outcome::HandedOver);
    EXPECT_TRUE(carriedOut.empty());
    running.Serve();
    EXPECT_EQ(carriedOut, (std::vector<Command>{Command::Change, Command::Quit}));
}

// A copy killed between making its lock file and writing its name into it leaves the file empty: the next
// start runs all the same, once the file is clearly nobody's (a copy about to write its name keeps it).
TEST_F(SingleInstanceTest, AnEmptyLockFileLeftByAKilledCopyNeverBlocksTheNext) {
    QFile empty(Address().lockFile);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QElapsedTimer waited;
    waited.start();
    SingleInstance next(Address(), 10s);
    EXPECT_EQ(next.Claim(Command::Start), Outcome::Claimed);
    EXPECT_GE(waited.elapsed(), 1500);
    // The lock is the next copy's now: a later start is handed over, not let run beside it.
    next.Listen();
    next.Serve();
    Outcome later{};
    RunBeside([&] { later = SingleInstance(Address(), 5s).Claim(Command::Show); });
    EXPECT_EQ(later, Outcome::HandedOver);
}

TEST_F(SingleInstanceTest, OnlyAKnownRequestIsTakenAndAnswered) {
    SingleInstance running(Address(), 1s);
    ASSERT_EQ(running.Claim(Command::Start), Outcome::Claimed);
    running.Listen();
    std::vector<Command> carriedOut;
    QObject::connect(&running, &SingleInstance::Commanded, [&](Command c) { carriedOut.push_back(c); });
    running.Serve();

    const QByteArray refused[] = {
        "drivane 1 quit",  // never ends its line: cut off after the patience
        "drivane 9 quit\n",
        "drivane 1 quit\ndrivane 1 quit\n",  // one request per connection
        QByteArray(4096, 'q'),               // too long for a request, without a line end
        QByteArray(4096, 'q') + "\ndrivane 1 quit\n",
    };
    for (const QByteArray& bytes : refused) {
        EXPECT_EQ(Send(Address().serverName, bytes), "") << bytes.left(40).toStdString();
    }
    EXPECT_TRUE(carriedOut.empty());

    EXPECT_EQ(Send(Address().serverName, "drivane 1 show\n"), "ok\n");
    EXPECT_EQ(carriedOut, std::vector<Command>{Command::Show});
}

// The running copy has won the lock but is still making its application object: a start meanwhile keeps
// trying until it listens.
TEST_F(SingleInstanceTest, AStartBeforeTheWinnerListensWaitsForIt) {
    SingleInstance running(Address());
    ASSERT_EQ(running.Claim(Command::Start), Outcome::Claimed);
    std::vector<Command> carriedOut;
    QObject::connect(&running, &SingleInstance::Commanded, [&](Command c) { carriedOut.push_back(c); });
    running.Serve();

    Outcome outcome{};
    const std::unique_ptr<QThread> later(
        QThread::create([&] { outcome = SingleInstance(Address(), 5s).Claim(Command::Show); }));
    later->start();
    QThread::msleep(300);
    EXPECT_FALSE(later->isFinished());
    running.Listen();
    RunBeside([&] { later->wait(); });
    EXPECT_EQ(outcome, Outcome::HandedOver);
    EXPECT_EQ(carriedOut, std::vector<Command>{Command::Show});
}

TEST_F(SingleInstanceTest, AQuitWithNoneRunningClaimsNothing) {
    Outcome outcome = SingleInstance(Address()).Claim(Command::Quit);
    EXPECT_EQ(outcome, Outcome::NoneRunning);
    SingleInstance next(Address());
    EXPECT_EQ(next.Claim(Command::Start), Outcome::Claimed);
    next.Listen();
}

TEST_F(SingleInstanceTest, TheEndOfTheRunningCopyLetsTheNextRun) {
    {
        SingleInstance first(Address());
        ASSERT_EQ(first.Claim(Command::Start), Outcome::Claimed);
        first.Listen();
    }
    SingleInstance next(Address());
    EXPECT_EQ(next.Claim(Command::Start), Outcome::Claimed);
    next.Listen();
    EXPECT_TRUE(next.ServerProblem().isEmpty()) << next.ServerProblem().toStdString();
}

// Copies started in the same instant: exactly one runs. (The winner here runs no event loop, so the
// others find it but get no answer.)
TEST_F(SingleInstanceTest, OfCopiesStartedTogetherExactlyOneRuns) {
    constexpr int kCopies = 6;
    std::vector<Outcome> outcomes(kCopies);
    std::barrier start(kCopies);
    std::barrier claimed(kCopies);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kCopies; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            SingleInstance copy(Address(), 300ms);
            start.arrive_and_wait();
            outcomes[i] = copy.Claim(Command::Start);
            claimed.arrive_and_wait();  // every copy runs on until all have tried
        }));
        threads.back()->start();
    }
    for (const auto& thread : threads) {
        thread->wait();
    }
    int running = 0;
    for (const Outcome outcome : outcomes) {
        running += outcome == Outcome::Claimed;
        EXPECT_TRUE(outcome == Outcome::Claimed || outcome == Outcome::NoAnswer);
    }
    EXPECT_EQ(running, 1);
}

// A copy that holds the lock and never answers (hung, or busy with a one-off change): the later start
// gives up after its patience and says so.
TEST_F(SingleInstanceTest, ACopyThatNeverAnswersIsGivenUpOn) {
    QLockFile holder(Address().lockFile);
    ASSERT_TRUE(holder.tryLock(0));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(SingleInstance(Address(), 300ms).Claim(Command::Change), Outcome::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace drivane
