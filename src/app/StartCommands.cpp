/*
 * Turns the results of start-up steps into console text and exit statuses. A returned number is
 * for the program to end with, while an empty optional lets start-up go on. Problems met here go
 * through PrintProblem, which adds the program's prefix.
 */
#include "app/StartCommands.h"

#include <exception>

#include "app/ChangeOnce.h"
#include "app/Console.h"
#include "app/ErrorReport.h"

namespace drivane {

namespace {

void PrintProblem(const QString& message) {
    PrintError(QStringLiteral("drivane: ") + ErrorReportText(message) + u'\n');
}

}  // namespace

int FinishCommandLine(const CommandLine& commandLine) {
    if (commandLine.outputIsError) {
        PrintError(commandLine.output);
    } else {
        PrintOutput(commandLine.output);
    }
    return commandLine.exitStatus;
}

std::optional<int> ClaimOrHandOver(SingleInstance& instance, Command command) {
    switch (instance.Claim(command)) {
        case SingleInstance::Outcome::Claimed:
            return std::nullopt;
        case SingleInstance::Outcome::HandedOver:
        case SingleInstance::Outcome::NoneRunning:
            return 0;
        // Leaves the switch for the shared failure path below, so the function gives 1 for
        // whatever the cases above do not return.
        case SingleInstance::Outcome::NoAnswer:
            break;
    }
    PrintProblem(QStringLiteral("Drivane is running but does not answer"));
    return 1;
}

void ListenForLaterStarts(SingleInstance& instance) {
    instance.Listen();
    // The text may date from Claim: when the lock file cannot be created, Claim still answers
    // Claimed and Listen returns without opening a socket.
    if (!instance.ServerProblem().isEmpty()) {
        // Drivane runs all the same; only later starts cannot reach it.
        PrintProblem(QStringLiteral("later starts cannot reach this Drivane: ") + instance.ServerProblem());
    }
}

int ChangeOnceFromCommandLine(const ApplyServices& services) {
    try {
        ChangeOnce(services);
        return 0;
    } catch (const std::exception& error) {
        // The message is decoded as UTF-8, so what() must hold that encoding for paths to print
        // correctly.
        PrintProblem(QString::fromUtf8(error.what()));
    } catch (...) {
        PrintProblem(QStringLiteral("Unexpected error"));
    }
    return 1;
}

}  // namespace drivane
