/*
 * Turns the program's arguments into a CommandLine that either carries a command or is finished,
 * with a text and an exit status. The options are registered first, because both the help text and
 * the parser depend on them. After that the checks run in a fixed order, and the first one that
 * applies decides the result.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <array>
#include <utility>

#include "app/Version.h"

namespace drivane {

namespace {

// The stream follows from the status: 0 marks the text as normal output, any other status marks it
// as an error.
CommandLine Finished(int exitStatus, const QString& output) {
    CommandLine result;
    result.finished = true;
    result.exitStatus = exitStatus;
    result.output = output;
    result.outputIsError = exitStatus != 0;
    return result;
}

// The usage line names the program by its file name, as every command-line program's help does (Qt
// would name it as called, or not at all before there is an application object).
QString HelpText(const QCommandLineParser& parser, const QString& program) {
    // Only the text before the first line break is exchanged; the description and the option list
    // after it stay as Qt made them.
    QString text = parser.helpText();
    text.replace(0, text.indexOf(u'\n'), QStringLiteral("Usage: %1 [options]").arg(program));
    return text;
}

}  // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Drivane sets the desktop wallpaper to a random picture from the folders you list.\n"
                       "Started while it runs already, it hands the command to the running Drivane."));
    // Single-dash long names (-change) would read -abc as -a -b -c; only --change is an option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Qt's own help option would offer --help-all with Qt's options, which Drivane does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show Drivane's version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // Each option is paired with its command, and the same table drives both registration and
    // lookup. A new command needs a row here, a larger array size and a mention in the "Choose one
    // of" message.
    const std::array<std::pair<QCommandLineOption, Command>, 3> commands = {{
        {QCommandLineOption(QStringLiteral("change"),
                            QStringLiteral("Change the wallpaper now: in the running Drivane, or, when none "
                                           "runs, once with the stored settings and without a window.")),
         Command::Change},
        {QCommandLineOption(QStringLiteral("show"),
                            QStringLiteral("Show the main window of the running Drivane (start Drivane when "
                                           "none runs).")),
         Command::Show},
        {QCommandLineOption(
             QStringLiteral("quit"),
             QStringLiteral("End the running Drivane, as its tray menu's Close Drivane does.")),
         Command::Quit},
    }};
    for (const auto& [option, command] : commands) {
        parser.addOption(option);
    }

    // The folder and the last suffix are dropped: "/usr/bin/drivane" and "drivane.exe" both give
    // "drivane". The fixed name covers an empty list, on which first() must not be called.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("drivane") : QFileInfo(arguments.first()).completeBaseName();
    const QString usage = HelpText(parser, program);
    // parse() only reports a failure, whereas Qt's process() would print and end the program
    // itself.
    if (!parser.parse(arguments)) {
        return Finished(1, parser.errorText() + QStringLiteral("\n\n") + usage);
    }
    // Help comes before version, and both come before the checks below, so "--help --change"
    // prints the help with status 0 and changes nothing.
    if (parser.isSet(help)) {
        return Finished(0, usage);
    }
    if (parser.isSet(version)) {
        return Finished(0, QStringLiteral("Drivane " DRIVANE_VERSION "\n"));
    }
    if (!parser.positionalArguments().isEmpty()) {
        return Finished(
            1, QStringLiteral("Unexpected argument '%1'.\n\n").arg(parser.positionalArguments().first()) +
                   usage);
    }
    CommandLine result;
    // Counts different options, not occurrences: "--change --change" gives 1 and is accepted,
    // "--change --quit" gives 2 and is refused. With 0 the command stays Command::Start.
    int chosen = 0;
    for (const auto& [option, command] : commands) {
        if (parser.isSet(option)) {
            result.command = command;
            ++chosen;
        }
    }
    if (chosen > 1) {
        return Finished(1, QStringLiteral("Choose one of --change, --show and --quit.\n\n") + usage);
    }
    return result;
}

CommandLine ReadCommandLine(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return ReadCommandLine(arguments);
}

}  // namespace drivane
