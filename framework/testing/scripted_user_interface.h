#pragma once
// IUserInterface for flow tests: every call is recorded (kind, texts, the box
// as the user would see it) and answered from a script queued beforehand.
// Calls must come in script order and kind; a call with no fitting answer
// fails the running test (QTest::qFail), is listed in failures() and gets the
// cancel answer, so a flow never hangs or goes on with made-up input.
// An application's own dialogs join the same script through a subclass
// (scriptDialog, takeDialogTurn).
//
// Needs no script entry: message boxes with only OK (answered IDOK), file-error
// reports, OpenUrl (opens, or fails at once as setOpenUrlFailure says),
// FindExecutable (answered from setExecutable, else not found), and long
// operations, which run at once on the calling thread, no dialog, to their
// end. A long operation the user cancels is scripted (cancelLongOperationAt):
// it takes the script's turn when the script reaches it and is passed by
// any long operation before. Long operations are listed in longOperations(),
// apart from calls(), which holds what the user was asked and shown.
//
//   ScriptedUserInterface ui;
//   ui.answerOpenFile("/pics/a.jpg");
//   ui.answerMessageBox(IDYES);
//   ... the flow under test, given ui ...
//   TK_VERIFY_SCRIPT_DONE(ui);
//   QCOMPARE(ui.calls().last().text, "...");

#include "framework/user_interface.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdint>
#include <optional>

enum class UiCallKind {
    Dialog,      // one of the application's own dialogs; UiCall::dialog names it
    Folder,
    OpenFile,
    MessageBox,
    FileError,
    OpenUrl,
    FindExecutable,
    RunProcess,
    LongOperation,  // only in the script: a cancel; the runs are in longOperations()
};

const char* UiCallKindName(UiCallKind kind);

struct UiCall {
    UiCallKind kind = UiCallKind::MessageBox;
    // MessageBox and FileError: the text shown; Folder and OpenFile: the
    // title; OpenUrl: the URL; FindExecutable and RunProcess: the program.
    // Dialog: what it was given to show.
    QString text;
    QString dialog;           // Dialog: which one, as the subclass names it
    QString caption;          // MessageBox, FileError: "Tavrisk"
    unsigned type = 0;        // MessageBox: as the caller passed it
    unsigned buttons = 0;     // MessageBox, FileError: button set shown
    unsigned icon = 0;        // MessageBox, FileError: icon shown, after the rules
    int errorNumber = 0;      // FileError
    QString path;             // FileError
    QString filter;           // OpenFile
    QStringList arguments;    // RunProcess
    int overrideCursorDepth = 0;  // override cursors up when the call came
};

// One long operation as it ran.
struct LongOperationRun {
    QString label;
    bool cancellable = true;
    std::optional<std::uint64_t> cancelAt;  // scripted: cancel once this many bytes were reported
    bool cancelRequested = false;
    bool committed = false;
    int progressReports = 0;
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    int overrideCursorDepth = 0;            // override cursors up when it started
};

class ScriptedUserInterface : public virtual IUserInterface {
public:
    // Script, in the order the flow will ask.
    void answerFolder(const QString& folder);   // empty: cancelled
    void answerOpenFile(const QString& path);   // empty: cancelled
    void answerMessageBox(int id);
    void answerProcess(const ProcessOutcome& outcome);
    // The user cancels the long operation that has this turn once it reports
    // bytes done (0: before it starts its work).
    void cancelLongOperationAt(std::uint64_t bytes);

    // Unscripted answers.
    // How every later OpenUrl fails (its onFailed runs within the call); nothing: it opens.
    void setOpenUrlFailure(std::optional<OpenUrlFailure> failure) { m_openUrlFailure = failure; }
    void setExecutable(const QString& name, const QString& path) { m_executables.insert(name, path); }

    const QList<UiCall>& calls() const { return m_calls; }
    const QList<LongOperationRun>& longOperations() const { return m_longOperations; }
    QList<UiCall> calls(UiCallKind kind) const;
    // The texts of message boxes and file-error reports, in order.
    QStringList messages() const;
    qsizetype pendingAnswers() const { return m_script.size(); }
    const QStringList& failures() const { return m_failures; }
    // Whether an unanswered call also fails the running test (default on;
    // only the double's own tests turn it off to look at failures()).
    void setFailTestOnProblem(bool fail) { m_failTest = fail; }
    // Empty when every answer was used and no call went unanswered; else why not.
    QString scriptProblems() const;

    QString AskForFolder(const QString& title) override;
    QString AskForOpenFile(const QString& caption, const QString& filter) override;
    int ShowMessage(const QString& text, unsigned type = MB_OK) override;
    void ReportFileError(int errorNumber, const QString& path) override;
    void OpenUrl(const QUrl& url, OpenUrlFailed onFailed) override;
    QString FindExecutable(const QString& name) override;
    ProcessOutcome RunProcess(const QString& program, const QStringList& arguments) override;
    void RunLongOperation(const LongOperationRequest& request, const LongOperationWork& work) override;

protected:
    // For a subclass that adds the application's own dialogs: the dialog
    // named name takes its turn in the script here, while the subclass keeps
    // what it answers, in the same order.
    void scriptDialog(const QString& name);
    // Records the dialog's call (text: what it was given to show) and takes
    // its turn: true when the script expects this dialog now; otherwise the
    // failure is recorded and the subclass gives the cancel answer.
    bool takeDialogTurn(const QString& name, const QString& text);

private:
    struct Answer {
        UiCallKind kind;
        QString dialog;  // Dialog: which one
        QString path;
        int button = IDCANCEL;
        ProcessOutcome process;
        std::uint64_t cancelAt = 0;  // LongOperation
    };

    UiCall& record(UiCallKind kind, const QString& text);
    // The next answer if it is of kind (and, for a dialog, the one named);
    // otherwise records the failure and returns nullptr.
    const Answer* next(UiCallKind kind, const QString& what, const QString& dialog = QString());

    QList<Answer> m_script;
    Answer m_current{};
    QList<UiCall> m_calls;
    QList<LongOperationRun> m_longOperations;
    QStringList m_failures;
    bool m_failTest = true;
    std::optional<OpenUrlFailure> m_openUrlFailure;
    QHash<QString, QString> m_executables;
};

// Fails the test when the script was not used up exactly.
#define TK_VERIFY_SCRIPT_DONE(ui) \
    QVERIFY2((ui).scriptProblems().isEmpty(), qPrintable((ui).scriptProblems()))
