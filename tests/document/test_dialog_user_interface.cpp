// The program's user interface hands the document's values to the real
// dialogs and brings the user's entries back.

#include "dialogs/dlg_get_password.h"
#include "dialogs/dlg_hide_data.h"
#include "document/dialog_user_interface.h"
#include "framework/testing/modal_helpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Looks up a dialog control by id and clicks it. A failed QVERIFY here only returns from this
// helper, but it still fails the running test.
void ClickButton(TkDialog* dlg, int id)
{
    auto* button = qobject_cast<QPushButton*>(dlg->GetDlgItem(id));
    QVERIFY(button);
    button->click();
}

} // namespace

class TestDialogUserInterface : public QObject {
    Q_OBJECT

private slots:
    // Drives the real CDlgHideData. The callback is registered before RunHideDataDialog, because
    // that call blocks in the modal loop until the dialog is closed.
    void hideDataDialogTakesAndGives()
    {
        DialogUserInterface ui;
        QString shownText;
        QString shownNote;
        // The callback first records what the dialog was given, then fills in the user's entries
        // and presses OK.
        ActOnNextModalAs<CDlgHideData>([&](CDlgHideData* dlg) {
            QVERIFY(dlg);
            shownText = dlg->textEdit()->toPlainText();
            shownNote = dlg->GetDlgItemText(CDlgHideData::IDC_NOTE);
            dlg->hideFileCheckBox()->click();
            // The spaces around the path check that the answer comes back trimmed, as compared
            // below.
            dlg->filePathEdit()->setText(QStringLiteral("  /tmp/some file  "));
            dlg->passwordEdit()->setText(QStringLiteral("secret"));
            dlg->confirmEdit()->setText(QStringLiteral("secret"));
            ClickButton(dlg, IDOK);
        });
        // With hasHiddenData true, the dialog shows the replace note. The cancelled test passes
        // false and expects the note to be empty.
        const HideDataAnswer answer = ui.RunHideDataDialog(
            HideDataRequest{QString(), QStringLiteral("retrieved text"), true});
        QCOMPARE(shownText, QStringLiteral("retrieved text"));
        QCOMPARE(shownNote, CDlgHideData::ReplaceNoteText());
        QCOMPARE(answer.result, IDOK);
        QVERIFY(answer.hideFile);
        // The text was not edited, so the answer carries the text the request supplied.
        QCOMPARE(answer.text, QStringLiteral("retrieved text"));
        QCOMPARE(answer.filePath, QStringLiteral("/tmp/some file"));
        QCOMPARE(answer.password, QStringLiteral("secret"));
    }

    void hideDataDialogCancelled()
    {
        DialogUserInterface ui;
        ActOnNextModalAs<CDlgHideData>([](CDlgHideData* dlg) {
            QVERIFY(dlg);
            QVERIFY(dlg->GetDlgItemText(CDlgHideData::IDC_NOTE).isEmpty());
            ClickButton(dlg, IDCANCEL);
        });
        // Nothing is typed before Cancel, and the answer's password stays empty.
        const HideDataAnswer answer = ui.RunHideDataDialog(HideDataRequest{QString(), QStringLiteral("x"), false});
        QCOMPARE(answer.result, IDCANCEL);
        QVERIFY(answer.password.isEmpty());
    }

    void passwordDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    // One row presses OK and the other presses Cancel, after the same padded password has been
    // typed in both.
    void passwordDialog()
    {
        QFETCH(bool, accept);
        DialogUserInterface ui;
        ActOnNextModalAs<CDlgGetPassword>([accept](CDlgGetPassword* dlg) {
            QVERIFY(dlg);
            dlg->passwordEdit()->setText(QStringLiteral(" typed pw "));
            ClickButton(dlg, accept ? IDOK : IDCANCEL);
        });
        const PasswordAnswer answer = ui.RunPasswordDialog();
        QCOMPARE(answer.result, accept ? IDOK : IDCANCEL);
        // On OK the surrounding spaces are trimmed. On Cancel the typed password is dropped and
        // the answer holds an empty string.
        QCOMPARE(answer.password, accept ? QStringLiteral("typed pw") : QString());
    }
};

QTEST_MAIN(TestDialogUserInterface)
#include "test_dialog_user_interface.moc"
