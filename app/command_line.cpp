/*
 * Turns the program's arguments into one request: help, version, a parse error, or a run with a
 * list of absolute file paths. Help and version are tested before the parse result, so they win
 * over unknown options. Positional arguments pass through AbsoluteFile, which takes both plain
 * paths and file: URLs.
 */
#include "app/command_line.h"

#include "tavrisk/version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QUrl>

namespace {

QString AbsoluteFile(const QString& argument)
{
    const QUrl url(argument);
    const QString path = url.isLocalFile() && argument.startsWith(QLatin1String("file:")) ? url.toLocalFile() : argument;
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

CommandLineRequest ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-help" and "-version" as well; and a Qt option such as "-reverse" is
    // never read as a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);

    CommandLineRequest request;
    const bool parsed = parser.parse(arguments);
    // Help and version answer even beside an option they do not know.
    if (parser.isSet(help)) {
        request.action = CommandLineRequest::Action::ShowHelp;
        return request;
    }
    if (parser.isSet(version)) {
        request.action = CommandLineRequest::Action::ShowVersion;
        return request;
    }
    if (!parsed) {
        request.action = CommandLineRequest::Action::Error;
        request.error = parser.errorText();
        return request;
    }
    // Empty arguments are skipped, so they never become a file path.
    for (const QString& argument : parser.positionalArguments())
        if (!argument.isEmpty())
            request.files.append(AbsoluteFile(argument));
    return request;
}

QString CommandLineHelpText()
{
    return QStringLiteral(
        "Usage: tavrisk [OPTION...] [FILE...]\n"
        "Hide a text or a file inside a JPEG, GIF or BMP picture under a password,\n"
        "retrieve it, and remove it again.\n"
        "\n"
        "Each FILE opens in a window of its own, as if chosen with File > Open.\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "\n"
        "Tavrisk needs a graphical desktop (X11 or Wayland). tavrisk-cli does the\n"
        "same work on the command line; see tavrisk-cli --help.\n");
}

QString ProgramVersionText()
{
    // kVersion is read as Latin-1 and the line ends with a newline, ready for standard output.
    return QStringLiteral("tavrisk %1\n").arg(QLatin1String(tavrisk::kVersion));
}
