#pragma once
// The user-facing services any command may need: pickers, message boxes, the
// file-error report, handing things to the desktop (URLs, the mail client,
// other programs) and running long work without freezing the windows. Commands take an IUserInterface, so their flows
// run in tests against scripted answers (framework/testing/
// scripted_user_interface.h) and in the program against the real widgets.
// An application adds its own dialogs by extending the interface. Extensions
// and implementations inherit it virtually, so that one object can join the
// services implemented here to dialogs implemented in a higher layer.

#include "framework/long_operation.h"
#include "framework/message_box.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The end of a program run to its end.
struct ProcessOutcome {
    bool started = false;        // false: could not be started at all
    bool crashed = false;
    int exitCode = -1;

    bool succeeded() const { return started && !crashed && exitCode == 0; }
};

// Why the desktop could not open a URL.
enum class OpenUrlFailure {
    FileMissing,    // a local file that is not there
    NoProgram,      // no program on this desktop opens it
    ProgramFailed,  // the program that took it reported a failure
};
using OpenUrlFailed = std::function<void(OpenUrlFailure failure)>;

// The folder picker's title.
QString BrowseForFolderTitle();

class IUserInterface {
public:
    virtual ~IUserInterface() = default;

    // A folder picker titled title; the chosen folder or empty when cancelled.
    virtual QString AskForFolder(const QString& title) = 0;
    // An open-file dialog with a Qt name filter ("Desc (*.a *.b);;..."); the
    // chosen existing file or empty when cancelled.
    virtual QString AskForOpenFile(const QString& caption, const QString& filter) = 0;
    // TkMessageBox: returns the IDxxx of the button pressed.
    virtual int ShowMessage(const QString& text, unsigned type = MB_OK) = 0;
    // The framework's file-error report for errorNumber (errno) and path.
    virtual void ReportFileError(int errorNumber, const QString& path) = 0;
    // Hands a URL (web page, local file, mailto:) to the desktop. When it
    // cannot be opened, onFailed runs with the reason, possibly after this
    // call has returned (desktop_opener.h).
    virtual void OpenUrl(const QUrl& url, OpenUrlFailed onFailed) = 0;
    // The full path of a program found on PATH, or empty.
    virtual QString FindExecutable(const QString& name) = 0;
    // Runs a program to its end without freezing the windows.
    virtual ProcessOutcome RunProcess(const QString& program, const QStringList& arguments) = 0;
    // Runs work that may take long on a worker thread without freezing the
    // windows, and returns once it has ended (long_operation.h); request says
    // what the progress dialog shows should the work last. Throws what the
    // work threw.
    virtual void RunLongOperation(const LongOperationRequest& request, const LongOperationWork& work) = 0;
};

// The real services over Qt's widgets. Every dialog and box here is owned by
// MessageBoxOwner() and lifts the wait cursor while it is up.
class WidgetUserInterface : public virtual IUserInterface {
public:
    QString AskForFolder(const QString& title) override;
    QString AskForOpenFile(const QString& caption, const QString& filter) override;
    int ShowMessage(const QString& text, unsigned type = MB_OK) override;
    void ReportFileError(int errorNumber, const QString& path) override;
    void OpenUrl(const QUrl& url, OpenUrlFailed onFailed) override;
    QString FindExecutable(const QString& name) override;
    ProcessOutcome RunProcess(const QString& program, const QStringList& arguments) override;
    // RunWithProgressDialog: the dialog after half a second.
    void RunLongOperation(const LongOperationRequest& request, const LongOperationWork& work) override;
};
