// tavrisk: the desktop program. Hides a text or a file inside a JPEG, GIF or
// BMP picture under a password, retrieves it and removes it again.
//
// Exit status: 0 after the window closed (or --help, --version), 1 when the
// program could not start (no display, main window not made), 2 for a bad
// command line.

#include "app/command_line.h"
#include "app/dialog_user_interface.h"
#include "app/display_check.h"
#include "app/tavrisk_app.h"
#include "tavrisk/version.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>

namespace {

QStringList Arguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // Help, version and a missing display are answered before Qt starts: none
    // of them needs a window, and Qt would abort without a display.
    const QStringList arguments = Arguments(argc, argv);
    const CommandLineRequest early = ParseCommandLine(arguments);
    if (early.action == CommandLineRequest::Action::ShowHelp) {
        Print(stdout, CommandLineHelpText());
        return 0;
    }
    if (early.action == CommandLineRequest::Action::ShowVersion) {
        Print(stdout, ProgramVersionText());
        return 0;
    }
    if (DisplayMissing(arguments, QProcessEnvironment::systemEnvironment())) {
        Print(stderr, NoDisplayMessage());
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(tavrisk::kVersion));
    // Qt has taken its own options out; what is left names the files.
    const CommandLineRequest request = ParseCommandLine(QApplication::arguments());
    if (request.action == CommandLineRequest::Action::Error) {
        Print(stderr, QStringLiteral("tavrisk: %1\nTry 'tavrisk --help' for more information.\n").arg(request.error));
        return 2;
    }
    DialogUserInterface ui;
    CTavriskApp theApp(ui);
    if (!theApp.InitInstance(request.files))
        return 1;
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
