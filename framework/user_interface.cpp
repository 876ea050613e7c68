/*
 * Implements the user-facing services over Qt's widgets. Pickers lift every override cursor while
 * they are up. Message boxes, file-error reports, URL opening and long operations go straight to
 * the framework's helpers. RunProcess waits in a nested event loop until the program ends.
 */
#include "framework/user_interface.h"

#include "framework/desktop_opener.h"
#include "framework/file_error.h"
#include "framework/wait_cursor.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

QString BrowseForFolderTitle()
{
    return QStringLiteral("All Folders Automatically Recursed.");
}

QString WidgetUserInterface::AskForFolder(const QString& title)
{
    // The lift lasts until return, after the picker has closed, and then puts the same cursor
    // stack back, so a wait cursor that was up before the call shows again afterwards.
    const OverrideCursorLift lift;
    return QFileDialog::getExistingDirectory(MessageBoxOwner(), title);
}

QString WidgetUserInterface::AskForOpenFile(const QString& caption, const QString& filter)
{
    const OverrideCursorLift lift;
    return QFileDialog::getOpenFileName(MessageBoxOwner(), caption, QString(), filter);
}

int WidgetUserInterface::ShowMessage(const QString& text, unsigned type)
{
    return TkMessageBox(text, type);
}

void WidgetUserInterface::ReportFileError(int errorNumber, const QString& path)
{
    ::ReportFileError(errorNumber, path);
}

void WidgetUserInterface::OpenUrl(const QUrl& url, OpenUrlFailed onFailed)
{
    OpenUrlOnDesktop(url, std::move(onFailed));
}

QString WidgetUserInterface::FindExecutable(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

ProcessOutcome WidgetUserInterface::RunProcess(const QString& program, const QStringList& arguments)
{
    // Left at its defaults (started false, exitCode -1) when the program cannot start, so
    // succeeded() is false.
    ProcessOutcome outcome;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // A nested loop, as a modal dialog runs one: the windows keep painting
    // while the program (a mail client's compose step) is busy.
    QEventLoop loop;
    bool startFailed = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only FailedToStart quits here, since no finished signal follows it; for other errors the
    // loop waits for finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            startFailed = true;
            loop.quit();
        }
    });
    process.start();
    // errorOccurred may already have fired inside start(); entering the loop then would wait for a
    // signal that never comes.
    if (!startFailed && process.state() != QProcess::NotRunning)
        loop.exec();
    if (startFailed)
        return outcome;
    outcome.started = true;
    // A crash makes succeeded() false even when the exit code reads 0.
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = process.exitCode();
    return outcome;
}

void WidgetUserInterface::RunLongOperation(const LongOperationRequest& request, const LongOperationWork& work)
{
    RunWithProgressDialog(request, work);
}
