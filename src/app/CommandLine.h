#pragma once

#include <QString>
#include <QStringList>

#include "app/Command.h"

namespace drivane {

// The command line as read: either a command to carry out, or text to print and an exit status (--help,
// --version, a usage error).
struct CommandLine {
    Command command = Command::Start;
    bool finished = false;
    int exitStatus = 0;
    // For standard output (help, version) or standard error (usage errors).
    QString output;
    bool outputIsError = false;
};

// Reads the arguments after the program's name, which is `arguments[0]`. Drivane takes one of --change,
// --show and --quit, or --help or --version; anything else is a usage error that names itself.
CommandLine ReadCommandLine(const QStringList& arguments);
// The same for main()'s arguments, read before there is an application object (so that --help and
// --version work without a display).
CommandLine ReadCommandLine(int argc, char** argv);

}  // namespace drivane
