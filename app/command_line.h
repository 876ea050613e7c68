#pragma once
// The program's command line: `tavrisk [OPTION...] [FILE...]`. Each FILE is
// opened as if chosen with Open (the desktop hands files over this way: the
// desktop entry's "Exec=tavrisk %F"); --help and --version answer on standard
// output. Options of Qt's own (-platform, -style, ...) are taken out by
// QApplication before the files are read.

#include <QString>
#include <QStringList>

struct CommandLineRequest {
    enum class Action { Run, ShowHelp, ShowVersion, Error };
    Action action = Action::Run;
    QStringList files;  // Run: absolute paths, in the order given
    QString error;      // Error: what was wrong, for standard error
};

// arguments: the whole command line, the program first. A "file:" URL names
// its local file; a relative path is taken from the current folder.
CommandLineRequest ParseCommandLine(const QStringList& arguments);

// What --help prints.
QString CommandLineHelpText();
// What --version prints: "tavrisk " and the program's version.
QString ProgramVersionText();
