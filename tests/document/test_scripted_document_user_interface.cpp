// The document's scripted user interface, which the flow tests rely on: its
// two dialogs answer from the same script as the framework's services, in
// order, and what the dialogs were given is kept.

#include "document/testing/scripted_document_user_interface.h"

#include <QTest>

class TestScriptedDocumentUserInterface : public QObject {
    Q_OBJECT

private slots:
    void dialogsAnswerInScriptOrder()
    {
        ScriptedDocumentUserInterface ui;
        // Answers of every kind go into one ordered script. Each call takes the next answer, and
        // that answer must be for the same kind of call.
        ui.answerHideDataText(QStringLiteral("new text"), QStringLiteral("pass"));
        ui.answerMessageBox(IDNO);
        ui.answerPassword(QStringLiteral("secret"));
        ui.answerHideDataFile(QStringLiteral("/tmp/a file"), QStringLiteral("other"));

        // The request handed to the dialog is kept and inspected after the script is done.
        const HideDataAnswer hide = ui.RunHideDataDialog(
            HideDataRequest{QStringLiteral("/pics/a.jpg"), QStringLiteral("old"), true});
        QCOMPARE(hide.result, IDOK);
        QCOMPARE(hide.text, QStringLiteral("new text"));
        QCOMPARE(hide.password, QStringLiteral("pass"));
        // answerHideDataText produces hideFile false, while answerHideDataFile, used later,
        // produces hideFile true.
        QVERIFY(!hide.hideFile);
        QCOMPARE(ui.ShowMessage(QStringLiteral("Overwrite?"), MB_YESNO), IDNO);
        const PasswordAnswer password = ui.RunPasswordDialog();
        QCOMPARE(password.result, IDOK);
        QCOMPARE(password.password, QStringLiteral("secret"));
        const HideDataAnswer file =
            ui.RunHideDataDialog(HideDataRequest{QStringLiteral("/pics/a.jpg"), QString(), false});
        QVERIFY(file.hideFile);
        QCOMPARE(file.filePath, QStringLiteral("/tmp/a file"));
        QCOMPARE(file.password, QStringLiteral("other"));
        // Fails unless every scripted answer was consumed.
        TK_VERIFY_SCRIPT_DONE(ui);

        // Both data-entry requests are kept in call order, whatever they contained.
        QCOMPARE(ui.hideDataRequests().size(), 2);
        const HideDataRequest& first = ui.hideDataRequests().at(0);
        QCOMPARE(first.imagePath, QStringLiteral("/pics/a.jpg"));
        QCOMPARE(first.text, QStringLiteral("old"));
        QVERIFY(first.hasHiddenData);
        QCOMPARE(ui.passwordDialogCount(), 1);
        // calls() logs every interaction in order: index 0 is the first data-entry dialog, 1 the
        // message box and 2 the password dialog.
        const UiCall& dialog = ui.calls().at(0);
        QCOMPARE(dialog.kind, UiCallKind::Dialog);
        QCOMPARE(dialog.dialog, QStringLiteral("data-entry dialog"));
        QCOMPARE(dialog.text, QStringLiteral("old"));
        QCOMPARE(ui.calls().at(2).dialog, QStringLiteral("password dialog"));
    }

    void cancelAnswers()
    {
        ScriptedDocumentUserInterface ui;
        ui.cancelHideData();
        ui.cancelPassword();
        // A default request is enough here, since scripted cancels answer IDCANCEL without reading
        // it.
        QCOMPARE(ui.RunHideDataDialog({}).result, IDCANCEL);
        QCOMPARE(ui.RunPasswordDialog().result, IDCANCEL);
        TK_VERIFY_SCRIPT_DONE(ui);
    }

    void scriptProblemsAreCaught()
    {
        ScriptedDocumentUserInterface ui;
        // With failing turned off, script problems are collected in failures() instead of failing
        // the test, so this test can check them.
        ui.setFailTestOnProblem(false);
        ui.answerPassword(QStringLiteral("secret"));
        // Out of order: a question, then the data-entry dialog, come where a password is scripted.
        QCOMPARE(ui.ShowMessage(QStringLiteral("Replace?"), MB_YESNO), IDCANCEL);
        // A mismatched call gets IDCANCEL, and each mismatch adds exactly one failure.
        QCOMPARE(ui.RunHideDataDialog({}).result, IDCANCEL);
        QCOMPARE(ui.failures().size(), 2);
        QVERIFY(ui.failures().at(0).contains(QStringLiteral("password dialog")));
        QVERIFY(ui.failures().at(1).startsWith(QStringLiteral("data-entry dialog came")));
        // The password answer is still there, unused.
        QVERIFY(ui.scriptProblems().contains(QStringLiteral("unused scripted answer for the password dialog")));
        // The unused password answer still serves the next password dialog.
        QCOMPARE(ui.RunPasswordDialog().password, QStringLiteral("secret"));
        // Run out: cancel answers, never made-up input.
        const PasswordAnswer none = ui.RunPasswordDialog();
        QCOMPARE(none.result, IDCANCEL);
        QVERIFY(none.password.isEmpty());
        // An empty script answers the folder request with an empty string, which is the same as a
        // cancel.
        QCOMPARE(ui.AskForFolder(BrowseForFolderTitle()), QString());
        QCOMPARE(ui.failures().size(), 4);
        QVERIFY(!ui.scriptProblems().isEmpty());
    }
};

QTEST_MAIN(TestScriptedDocumentUserInterface)
#include "test_scripted_document_user_interface.moc"
