// The UI services: the scripted double other tests rely on, and the real
// implementation's Qt-only parts (boxes, file error, folder picker, processes).

#include "framework/testing/modal_helpers.h"
#include "framework/testing/scripted_message_box.h"
#include "framework/testing/scripted_user_interface.h"
#include "framework/user_interface.h"
#include "framework/wait_cursor.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

namespace {

// An application's own dialog joins the script the way the document's two do.
class ColourDialogScript : public ScriptedUserInterface {
public:
    // This queues a turn named "colour dialog" in the shared script and the value to return for
    // it. The two must stay paired, because AskForColour takes a value only when it is given the
    // turn.
    void answerColour(const QString& colour)
    {
        scriptDialog(QStringLiteral("colour dialog"));
        m_colours.append(colour);
    }
    // takeDialogTurn records the call with the shown text. It yields true only when the next
    // scripted turn is this dialog. Otherwise the empty string is returned, which is the cancel
    // answer.
    QString AskForColour(const QString& shown)
    {
        return takeDialogTurn(QStringLiteral("colour dialog"), shown) ? m_colours.takeFirst() : QString();
    }

private:
    QStringList m_colours;
};

} // namespace

class TestFrameworkUserInterface : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(NoOverrideCursor()); }

    // Answers of different kinds come back in the order they were scripted. The OK-only
    // information box takes no turn and returns IDOK, so the scripted IDNO goes to the Yes No
    // question that follows it.
    void scriptAnswersInOrderAndRecordsEveryCall()
    {
        ColourDialogScript ui;
        ui.answerColour(QStringLiteral("red"));
        ui.answerOpenFile(QStringLiteral("/pics/a.jpg"));
        ui.answerMessageBox(IDNO);
        ui.answerFolder(QStringLiteral("/tmp/out"));
        // An empty path is scripted as an answer and is returned as it is.
        ui.answerOpenFile(QString());

        QCOMPARE(ui.AskForColour(QStringLiteral("blue")), QStringLiteral("red"));
        QCOMPARE(ui.AskForOpenFile(QStringLiteral("Open"), QStringLiteral("Pictures (*.jpg)")),
                 QStringLiteral("/pics/a.jpg"));
        QCOMPARE(ui.ShowMessage(QStringLiteral("Data hidden successfully."), MB_OK | MB_ICONINFORMATION), IDOK);
        QCOMPARE(ui.ShowMessage(QStringLiteral("Overwrite?"), MB_YESNO), IDNO);
        QCOMPARE(ui.AskForFolder(BrowseForFolderTitle()), QStringLiteral("/tmp/out"));
        QCOMPARE(ui.AskForOpenFile(QStringLiteral("Open"), QStringLiteral("All Files (*)")), QString());
        // This checks that every scripted answer was used and that no problem was recorded.
        TK_VERIFY_SCRIPT_DONE(ui);

        // Six calls are recorded, one per method call, including the OK box that consumed no
        // answer.
        QCOMPARE(ui.calls().size(), 6);
        const UiCall& dialog = ui.calls().at(0);
        QCOMPARE(dialog.kind, UiCallKind::Dialog);
        QCOMPARE(dialog.dialog, QStringLiteral("colour dialog"));
        QCOMPARE(dialog.text, QStringLiteral("blue"));
        const UiCall& info = ui.calls().at(2);
        QCOMPARE(info.caption, QStringLiteral("Tavrisk"));
        QCOMPARE(info.icon, MB_ICONINFORMATION);
        QCOMPARE(info.buttons, MB_OK);
        const UiCall& question = ui.calls().at(3);
        QCOMPARE(question.icon, MB_ICONEXCLAMATION);  // no icon named: the rule applies
        QCOMPARE(question.type, MB_YESNO);
        // calls(kind) filters the record by kind. The folder call keeps the title passed in as its
        // text.
        QCOMPARE(ui.calls(UiCallKind::Folder).at(0).text, QStringLiteral("All Folders Automatically Recursed."));
        QCOMPARE(ui.calls(UiCallKind::OpenFile).at(1).filter, QStringLiteral("All Files (*)"));
        QCOMPARE(ui.messages(), (QStringList{QStringLiteral("Data hidden successfully."), QStringLiteral("Overwrite?")}));
    }

    void fileErrorIsRecordedAsTheUserWouldSeeIt()
    {
        ScriptedUserInterface ui;
        // The double builds the message the user would read from errno and the path. ENOENT gives
        // "<path> was not found.", shown with the stop icon and OK, and the raw number and path
        // are kept as well.
        ui.ReportFileError(ENOENT, QStringLiteral("/home/u/gone.txt"));
        TK_VERIFY_SCRIPT_DONE(ui);
        const UiCall& call = ui.calls().at(0);
        QCOMPARE(call.kind, UiCallKind::FileError);
        QCOMPARE(call.text, QStringLiteral("/home/u/gone.txt was not found."));
        QCOMPARE(call.icon, MB_ICONSTOP);
        QCOMPARE(call.buttons, MB_OK);
        QCOMPARE(call.errorNumber, ENOENT);
        QCOMPARE(call.path, QStringLiteral("/home/u/gone.txt"));
    }

    void scriptProblemsAreCaught()
    {
        ColourDialogScript ui;
        ui.setFailTestOnProblem(false);
        ui.answerColour(QStringLiteral("red"));
        // Out of order: a question comes where the dialog is scripted.
        QCOMPARE(ui.ShowMessage(QStringLiteral("Replace?"), MB_YESNO), IDCANCEL);
        QCOMPARE(ui.failures().size(), 1);
        QVERIFY(ui.failures().at(0).contains(QStringLiteral("colour dialog")));
        // The dialog's answer is still there, unused.
        QVERIFY(ui.scriptProblems().contains(QStringLiteral("unused scripted answer for the colour dialog")));
        // The colour dialog's turn is then consumed normally. The next two calls find the script
        // empty, return empty strings and add a failure each, which makes three.
        QCOMPARE(ui.AskForColour(QString()), QStringLiteral("red"));
        // Run out: cancel answers, never made-up input.
        QCOMPARE(ui.AskForColour(QString()), QString());
        QCOMPARE(ui.AskForFolder(BrowseForFolderTitle()), QString());
        QCOMPARE(ui.failures().size(), 3);
        QVERIFY(!ui.scriptProblems().isEmpty());
    }

    void desktopCallsAreCaptured()
    {
        ScriptedUserInterface ui;
        // FindExecutable returns nothing until a path is set for that name with setExecutable.
        QVERIFY(ui.FindExecutable(QStringLiteral("xdg-email")).isEmpty());
        ui.setExecutable(QStringLiteral("xdg-email"), QStringLiteral("/usr/bin/xdg-email"));
        QCOMPARE(ui.FindExecutable(QStringLiteral("xdg-email")), QStringLiteral("/usr/bin/xdg-email"));
        // The scripted outcome ends with exit code 4, so succeeded() is false.
        ui.answerProcess(ProcessOutcome{true, false, 4});
        const ProcessOutcome outcome = ui.RunProcess(QStringLiteral("/usr/bin/xdg-email"),
                                                     {QStringLiteral("--attach"), QStringLiteral("/pics/a.jpg")});
        QVERIFY(!outcome.succeeded());
        QCOMPARE(outcome.exitCode, 4);
        std::optional<OpenUrlFailure> failed;
        // By default the callback is never called. After setOpenUrlFailure, the next OpenUrl
        // reports that failure through the callback.
        ui.OpenUrl(QUrl(QStringLiteral("https://example.org/")), [&](OpenUrlFailure f) { failed = f; });
        QVERIFY(!failed);
        ui.setOpenUrlFailure(OpenUrlFailure::NoProgram);
        ui.OpenUrl(QUrl(QStringLiteral("https://example.org/")), [&](OpenUrlFailure f) { failed = f; });
        QCOMPARE(failed, std::optional(OpenUrlFailure::NoProgram));
        TK_VERIFY_SCRIPT_DONE(ui);
        const QList<UiCall> runs = ui.calls(UiCallKind::RunProcess);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.at(0).arguments, (QStringList{QStringLiteral("--attach"), QStringLiteral("/pics/a.jpg")}));
        QCOMPARE(ui.calls(UiCallKind::OpenUrl).at(0).text, QStringLiteral("https://example.org/"));
    }

    // Each call records the override cursor depth at the time it was made. The scripted double
    // does not lift the cursor, so a call made inside the guard records 1.
    void callsNoteTheWaitCursor()
    {
        ScriptedUserInterface ui;
        {
            CWaitCursor wait;
            ui.ShowMessage(QStringLiteral("while waiting"));
        }
        ui.ShowMessage(QStringLiteral("after"));
        QCOMPARE(ui.calls().at(0).overrideCursorDepth, 1);
        QCOMPARE(ui.calls().at(1).overrideCursorDepth, 0);
    }

    // Long operations need no script: they run at once, on this thread, to
    // their end. A scripted cancel takes its turn with the first cancellable
    // operation that reaches it, and is asked once the bytes are reported.
    void longOperationsRunAtOnceAndCancelWhenScripted()
    {
        using tavrisk::core::OperationContext;
        ScriptedUserInterface ui;
        ui.answerMessageBox(IDYES);
        // The cancel joins the script as a turn behind the IDYES answer, so it cannot act until
        // the message box has taken its own turn.
        ui.cancelLongOperationAt(300);
        // Work that reports 100 bytes at a time up to 1000, checking for a
        // stop before each; it says how far it got.
        std::uint64_t reached = 0;
        // The work resets reached on every run. Trace of a cancelled run: reports at 100, 200 and
        // 300, the cancel is asked at 300, the next ShouldStop returns true before 400, and
        // reached stays 300.
        const auto work = [&reached](OperationContext& context) {
            reached = 0;
            for (std::uint64_t done = 100; done <= 1000 && !context.ShouldStop(); done += 100) {
                reached = done;
                context.Report(done, 1000);
            }
        };

        // The guard makes every run record a depth of 1.
        const CWaitCursor wait;
        ui.RunLongOperation({QStringLiteral("Before the question…")}, work);
        QCOMPARE(reached, 1000u);  // the message box has the script's turn: no cancel yet
        QCOMPARE(ui.ShowMessage(QStringLiteral("Go on?"), MB_YESNO), IDYES);
        // The second field marks the run as not cancellable, so the pending cancel passes it by.
        ui.RunLongOperation({QStringLiteral("Cannot stop…"), false}, work);
        QCOMPARE(reached, 1000u);  // Cancel greyed: the cancel waits for the next one
        ui.RunLongOperation({QStringLiteral("Stopped…")}, work);
        QCOMPARE(reached, 300u);
        ui.RunLongOperation({QStringLiteral("After…")}, work);
        QCOMPARE(reached, 1000u);
        TK_VERIFY_SCRIPT_DONE(ui);

        // Runs are kept in their own list, apart from calls. Ten reports correspond to 100 through
        // 1000 in steps of 100.
        const QList<LongOperationRun>& runs = ui.longOperations();
        QCOMPARE(runs.size(), 4);
        QCOMPARE(runs[2].label, QStringLiteral("Stopped…"));
        QCOMPARE(runs[2].cancelAt, std::optional<std::uint64_t>(300));
        QVERIFY(runs[2].cancelRequested);
        QCOMPARE(runs[2].lastDone, 300u);
        QCOMPARE(runs[2].lastTotal, 1000u);
        QVERIFY(!runs[1].cancellable);
        QVERIFY(!runs[1].cancelRequested);
        QCOMPARE(runs[3].progressReports, 10);
        QCOMPARE(runs[0].overrideCursorDepth, 1);
        QCOMPARE(ui.calls().size(), 1);  // the box alone: runs are not calls
    }

    void realMessagesGoThroughTheMessageBoxRoutine()
    {
        ScriptedMessageBoxPresenter boxes;
        boxes.answer(IDYES);
        // The real implementation's messages go through TkMessageBox, so the scripted presenter
        // catches them. EACCES becomes "Access to <path> was denied." with the stop icon.
        WidgetUserInterface ui;
        QCOMPARE(ui.ShowMessage(QStringLiteral("Overwrite?"), MB_YESNO), IDYES);
        ui.ReportFileError(EACCES, QStringLiteral("/root/x"));
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("Overwrite?"), QStringLiteral("Access to /root/x was denied.")}));
        QCOMPARE(boxes.requests().at(1).icon, MB_ICONSTOP);
    }

    void realFolderPicker()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        WidgetUserInterface ui;
        CWaitCursor wait;
        QString title;
        int depth = -1;
        // A rejected picker returns an empty path. The depth recorded inside the callback shows
        // that the wait cursor is lifted while the picker is modal.
        ActOnNextModalAs<QFileDialog>([&](QFileDialog* dialog) {
            QVERIFY(dialog);
            title = dialog->windowTitle();
            depth = OverrideCursorDepth();
            dialog->reject();
        });
        QCOMPARE(ui.AskForFolder(BrowseForFolderTitle()), QString());
        QCOMPARE(title, QStringLiteral("All Folders Automatically Recursed."));
        QCOMPARE(depth, 0);  // the arrow while the picker is up

        ActOnNextModalAs<QFileDialog>([&](QFileDialog* dialog) {
            QVERIFY(dialog);
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            dialog->setDirectory(folder.path());
            dialog->selectFile(folder.path());
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reached through the public base
        });
        // Both paths are compared in canonical form so that a temporary folder reached through a
        // symbolic link still matches. The cursor depth is back to 1 once the picker is gone.
        QCOMPARE(QDir(ui.AskForFolder(BrowseForFolderTitle())).canonicalPath(), QDir(folder.path()).canonicalPath());
        QCOMPARE(OverrideCursorDepth(), 1);
    }

    void realProcesses()
    {
        WidgetUserInterface ui;
        // sh is found on PATH. A name that does not exist gives an empty string.
        const QString shell = ui.FindExecutable(QStringLiteral("sh"));
        QVERIFY(!shell.isEmpty());
        QVERIFY(ui.FindExecutable(QStringLiteral("no-such-program-tavrisk")).isEmpty());

        const ProcessOutcome ok = ui.RunProcess(shell, {QStringLiteral("-c"), QStringLiteral("exit 0")});
        QVERIFY(ok.succeeded());
        // A program that starts and exits with 3 reports started, but not succeeded. A path that
        // does not exist never starts at all.
        const ProcessOutcome failed = ui.RunProcess(shell, {QStringLiteral("-c"), QStringLiteral("exit 3")});
        QVERIFY(failed.started);
        QCOMPARE(failed.exitCode, 3);
        QVERIFY(!failed.succeeded());
        const ProcessOutcome missing = ui.RunProcess(QStringLiteral("/nonexistent/xdg-email"), {});
        QVERIFY(!missing.started);
        QVERIFY(!missing.succeeded());
    }

    // The desktop's opener as a stand-in script on PATH that exits with the
    // row's status: what xdg-open answers becomes the failure reported later.
    void realOpenerReportsWhatIsMissing_data()
    {
        // Exit status 0 reports no failure. Statuses 2, 3 and 4 map to FileMissing, NoProgram and
        // ProgramFailed.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("failure");  // -1: none
        QTest::newRow("opened") << 0 << -1;
        QTest::newRow("file missing") << 2 << int(OpenUrlFailure::FileMissing);
        QTest::newRow("no program for it") << 3 << int(OpenUrlFailure::NoProgram);
        QTest::newRow("program failed") << 4 << int(OpenUrlFailure::ProgramFailed);
    }
    void realOpenerReportsWhatIsMissing()
    {
        QFETCH(int, exitCode);
        QFETCH(int, failure);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString argsFile = bin.filePath(QStringLiteral("args"));
        {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // %1 and %2 are replaced with the path of the arguments file and the row's exit code.
            // The file is closed at the end of this scope, before anything can run it.
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1'\nexit %2\n")
                             .arg(argsFile).arg(exitCode).toLocal8Bit());
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        const QByteArray oldPath = qgetenv("PATH");
        // The folder holding the script is put first on PATH. PATH is restored straight after
        // OpenUrl returns, so the script must have been found during that call.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);

        WidgetUserInterface ui;
        std::optional<OpenUrlFailure> failed;
        ui.OpenUrl(QUrl(QStringLiteral("https://example.org/a b")), [&](OpenUrlFailure f) { failed = f; });
        qputenv("PATH", oldPath);
        // The callback does not run inside OpenUrl. QTRY_VERIFY spins the event loop until the
        // process has ended and its report has arrived.
        QVERIFY(!failed);  // the opener has not ended yet
        // The report comes once the opener has ended; a success reports nothing.
        QTRY_VERIFY(QFile::exists(argsFile));
        if (failure >= 0)
            QTRY_VERIFY(failed.has_value());
        else
            QTest::qWait(200);  // time for a wrong report to arrive
        QCOMPARE(failed ? int(*failed) : -1, failure);
        QFile args(argsFile);
        QVERIFY(args.open(QIODevice::ReadOnly));
        // The URL reaches the opener as one argument in encoded form, with the space written as
        // %20.
        QCOMPARE(args.readAll(), QByteArray("https://example.org/a%20b"));
    }

    void realOpenerKnowsAMissingFileAtOnce()
    {
        WidgetUserInterface ui;
        std::optional<OpenUrlFailure> failed;
        // For a missing local file the callback has already run by the time OpenUrl returns.
        ui.OpenUrl(QUrl::fromLocalFile(QStringLiteral("/nonexistent/TKHelp.htm")), [&](OpenUrlFailure f) { failed = f; });
        QCOMPARE(failed, std::optional(OpenUrlFailure::FileMissing));
    }
};

QTEST_MAIN(TestFrameworkUserInterface)
#include "test_framework_user_interface.moc"
