/*
 * Feeds argument lists to ReadCommandLine and checks the result from both sides: lists that let
 * the program go on with a command, and lists that end the run with printed output and an exit
 * status. Each test walks a table of cases and adds the joined arguments to its failure messages,
 * so a failing row can be told from the others.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "app/CommandLine.h"
#include "app/Version.h"

namespace drivane {
namespace {

struct CommandCase {
    QStringList arguments;
    Command command;
};

TEST(CommandLineTest, EachCommandAndNoneAtAll) {
    // No arguments mean Start, and a repeated --change is still one command, unlike two different
    // ones, which the next test expects to be refused.
    const CommandCase cases[] = {
        {{}, Command::Start},
        {{"--change"}, Command::Change},
        {{"--show"}, Command::Show},
        {{"--quit"}, Command::Quit},
        {{"--change", "--change"}, Command::Change},
    };
    for (const CommandCase& c : cases) {
        // The program's path goes first, as in argv, so a case lists only what follows it.
        const CommandLine read = ReadCommandLine(QStringList{"/usr/bin/drivane"} + c.arguments);
        EXPECT_FALSE(read.finished) << c.arguments.join(' ').toStdString() << ": "
                                    << read.output.toStdString();
        EXPECT_EQ(read.command, c.command) << c.arguments.join(' ').toStdString();
    }
}

struct FinishedCase {
    QStringList arguments;
    int exitStatus;
    // The output starts with this; usage errors and help go on with the usage.
    QString start;
    bool withUsage;
};

TEST(CommandLineTest, HelpVersionAndUsageErrorsEndTheRun) {
    // DRIVANE_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time. With --change and --help together, help wins and the status stays 0.
    const FinishedCase cases[] = {
        {{"--help"}, 0, "Usage: drivane [options]", true},
        {{"-h"}, 0, "Usage: drivane [options]", true},
        {{"--version"}, 0, "Drivane " DRIVANE_VERSION "\n", false},
        {{"-v"}, 0, "Drivane " DRIVANE_VERSION "\n", false},
        {{"--change", "--help"}, 0, "Usage: drivane [options]", true},
        {{"--bogus"}, 1, "Unknown option 'bogus'.", true},
        {{"-x"}, 1, "Unknown option 'x'.", true},
        // Qt's own options are not Drivane's: a single dash reads letters, which are unknown.
        {{"-platform", "xcb"}, 1, "Unknown options: p, l, a, t, f, o, r, m.", true},
        {{"--change=now"}, 1, "Unexpected value after '--change'.", true},
        {{"pictures"}, 1, "Unexpected argument 'pictures'.", true},
        {{"--change", "--quit"}, 1, "Choose one of --change, --show and --quit.", true},
    };
    for (const FinishedCase& c : cases) {
        const std::string called = c.arguments.join(' ').toStdString();
        const CommandLine read = ReadCommandLine(QStringList{"/usr/bin/drivane"} + c.arguments);
        EXPECT_TRUE(read.finished) << called;
        EXPECT_EQ(read.exitStatus, c.exitStatus) << called;
        // Status 0 pairs with ordinary output and status 1 with error output, so a new case needs
        // no field for it.
        EXPECT_EQ(read.outputIsError, c.exitStatus != 0) << called;
        EXPECT_TRUE(read.output.startsWith(c.start)) << called << " printed:\n" << read.output.toStdString();
        if (c.withUsage) {
            for (const char* option : {"--change", "--show", "--quit", "--version", "--help"}) {
                EXPECT_TRUE(read.output.contains(QLatin1String(option))) << called << " lacks " << option;
            }
        }
    }
}

}  // namespace
}  // namespace drivane
