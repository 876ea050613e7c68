// The program's user interface hands the document's values to the real
// dialogs and brings the user's entries back.

#include "app/dialog_user_interface.h"
#include "held_decodes.h"
#include "dialogs/dlg_get_password.h"
#include "dialogs/dlg_hide_data.h"
#include "dialogs/hide_data_preview.h"
#include "document/block_cipher_setting.h"
#include "document/view_picture_cache.h"
#include "framework/settings.h"
#include "framework/testing/modal_helpers.h"
#include "image/dib_image.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using tavrisk::core::BlockCipher;

namespace {

// Looks the button up by dialog item id; a failed QVERIFY returns from this helper only, so the
// caller's lambda carries on after the recorded failure.
void ClickButton(TkDialog* dlg, int id)
{
    auto* button = qobject_cast<QPushButton*>(dlg->GetDlgItem(id));
    QVERIFY(button);
    button->click();
}

} // namespace

class TestDialogUserInterface : public QObject {
    Q_OBJECT

    QTemporaryDir m_config; // the user's settings stay untouched

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Redirects user-scope native-format QSettings into the temporary folder for the whole
        // run, so settings the tests write land there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    }

    void init()
    {
        // strongEncryptionChoice's first step relies on this: with Legacy saved, its box starts
        // unticked.
        SaveBlockCipher(BlockCipher::Legacy); // each test starts with the box unticked
    }

    // The box starts as the user last left it, ticked anyway for strong data,
    // and the choice made with OK is remembered.
    void strongEncryptionChoice()
    {
        // One instance across all steps, so each step starts from the choice the previous OK
        // saved.
        DialogUserInterface ui;
        struct Step {
            BlockCipher edited;  // the kind of the data edited
            bool startsTicked;
            bool click;
            const char* password;
            BlockCipher answered;
        };
        constexpr auto Legacy = BlockCipher::Legacy;
        constexpr auto Strong = BlockCipher::Strong;
        // Traced: Legacy saved, click ticks, Strong saved; next starts ticked, Strong again; then
        // ticked, click unticks with a four-letter password, Legacy saved; last edits Strong data,
        // so ticked despite Legacy saved, answering Strong.
        for (const Step& step : {Step{Legacy, false, true, "eight888", Strong},
                                 Step{Legacy, true, false, "eight888", Strong},
                                 Step{Legacy, true, true, "abcd", Legacy},
                                 Step{Strong, true, false, "eight888", Strong}}) {
            bool ticked = false;
            // The action is set before the dialog is run; it reads the box before any click and
            // ends the dialog with OK so that RunHideDataDialog returns.
            ActOnNextModalAs<CDlgHideData>([&](CDlgHideData* dlg) {
                QVERIFY(dlg);
                ticked = dlg->strongCheckBox()->isChecked();
                if (step.click)
                    dlg->strongCheckBox()->click();
                dlg->passwordEdit()->setText(QString::fromLatin1(step.password));
                dlg->confirmEdit()->setText(QString::fromLatin1(step.password));
                ClickButton(dlg, IDOK);
            });
            HideDataRequest request{QString(), QStringLiteral("x"), step.edited == Strong, step.edited};
            const HideDataAnswer answer = ui.RunHideDataDialog(request);
            QCOMPARE(ticked, step.startsTicked);
            QCOMPARE(answer.result, IDOK);
            QCOMPARE(answer.cipher, step.answered);
            QCOMPARE(LoadBlockCipher(), step.answered);
        }
        // After the loop the last OK saved Strong, and the settings file holds it under this key
        // as true.
        QCOMPARE(OpenAppSettings()->value(QStringLiteral("Settings/StrongEncryption")).toBool(), true);
    }

    void hideDataDialogTakesAndGives()
    {
        DialogUserInterface ui;
        QString shownText;
        QString shownNote;
        ActOnNextModalAs<CDlgHideData>([&](CDlgHideData* dlg) {
            QVERIFY(dlg);
            shownText = dlg->textEdit()->toPlainText();
            shownNote = dlg->GetDlgItemText(CDlgHideData::IDC_NOTE);
            dlg->hideFileCheckBox()->click();
            // The padded path comes back trimmed, as the check on filePath shows.
            dlg->filePathEdit()->setText(QStringLiteral("  /tmp/some file  "));
            dlg->passwordEdit()->setText(QStringLiteral("secret"));
            dlg->confirmEdit()->setText(QStringLiteral("secret"));
            ClickButton(dlg, IDOK);
        });
        const HideDataAnswer answer = ui.RunHideDataDialog(
            HideDataRequest{QString(), QStringLiteral("retrieved text"), true});
        QCOMPARE(shownText, QStringLiteral("retrieved text"));
        QCOMPARE(shownNote, CDlgHideData::ReplaceNoteText());
        QCOMPARE(answer.result, IDOK);
        QVERIFY(answer.hideFile);
        // The text returns unchanged even though the file box was ticked.
        QCOMPARE(answer.text, QStringLiteral("retrieved text"));
        QCOMPARE(answer.filePath, QStringLiteral("/tmp/some file"));
        QCOMPARE(answer.password, QStringLiteral("secret"));
    }

    // The preview draws the picture it is handed; the dialog decodes nothing
    // itself, so the file is not even read (here it is gone).
    void hideDataDialogPreviewsTheGivenPicture()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("carrier.bmp"));
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path, "BMP"));
        auto picture = std::make_shared<CDibImage>();
        QCOMPARE(picture->Load(path), S_OK_STATUS);
        // Removed after decoding, so anything the dialog read from path would fail; the red
        // preview proves it used the handed picture.
        QVERIFY(QFile::remove(path));

        DialogUserInterface ui;
        const CDibImage* previewed = nullptr;
        QRgb corner = 0;
        ActOnNextModalAs<CDlgHideData>([&](CDlgHideData* dlg) {
            QVERIFY(dlg);
            // Compared by pointer, so the dialog must hold the very object handed in, not a copy.
            previewed = dlg->m_pPicture.get();
            corner = dlg->preview()->grab().toImage().pixel(0, 0);
            ClickButton(dlg, IDCANCEL);
        });
        // Both a path and a decoded picture are given; the path no longer exists on disk.
        HideDataRequest request{path, QStringLiteral("x"), false};
        request.picture = picture;
        QCOMPARE(ui.RunHideDataDialog(request).result, IDCANCEL);
        QCOMPARE(previewed, picture.get());
        QCOMPARE(corner, qRgb(255, 0, 0));
    }

    // A dialog that comes while the picture is still being decoded shows the
    // preview's text, then the picture once its decode is done: the very one
    // the document keeps, decoded once, never on the UI thread.
    void hideDataDialogTakesThePictureWhenReady()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("carrier.bmp"));
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path, "BMP"));
        CViewPictureCache cache;
        HeldDecodes held;
        // A null result means the decode is under way and HeldDecodes keeps it from finishing.
        QVERIFY(!cache.Picture(path));  // under way, held back

        DialogUserInterface ui;
        bool textFirst = false;
        const CDibImage* previewed = nullptr;
        QRgb corner = 0;
        ActOnNextModalAs<CDlgHideData>([&](CDlgHideData* dlg) {
            QVERIFY(dlg);
            // True only while no picture has arrived and the preview still shows its own text.
            textFirst = !dlg->m_pPicture && dlg->preview()->text() == QStringLiteral("Static");
            // Lets the held decode finish so that the picture can reach the open dialog.
            held.release();
            // Spins the event loop until the picture is delivered or QTRY_VERIFY times out.
            QTRY_VERIFY(dlg->m_pPicture);
            previewed = dlg->m_pPicture.get();
            corner = dlg->preview()->grab().toImage().pixel(0, 0);
            ClickButton(dlg, IDCANCEL);
        });
        HideDataRequest request{path, QStringLiteral("x"), false};
        request.pictureSource = &cache;
        QCOMPARE(ui.RunHideDataDialog(request).result, IDCANCEL);
        QVERIFY(textFirst);
        QVERIFY(previewed);
        QCOMPARE(previewed, cache.Current().get());
        QCOMPARE(corner, qRgb(255, 0, 0));
        // One decode served both the cache and the dialog.
        QCOMPARE(cache.DecodeCount(), 1);
    }

    void hideDataDialogCancelled()
    {
        DialogUserInterface ui;
        ActOnNextModalAs<CDlgHideData>([](CDlgHideData* dlg) {
            QVERIFY(dlg);
            QVERIFY(dlg->GetDlgItemText(CDlgHideData::IDC_NOTE).isEmpty());
            ClickButton(dlg, IDCANCEL);
        });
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
    void passwordDialog()
    {
        QFETCH(bool, accept);
        DialogUserInterface ui;
        ActOnNextModalAs<CDlgGetPassword>([accept](CDlgGetPassword* dlg) {
            QVERIFY(dlg);
            // The surrounding spaces are trimmed on OK; on Cancel the answer is empty even though
            // text was typed.
            dlg->passwordEdit()->setText(QStringLiteral(" typed pw "));
            ClickButton(dlg, accept ? IDOK : IDCANCEL);
        });
        const PasswordAnswer answer = ui.RunPasswordDialog();
        QCOMPARE(answer.result, accept ? IDOK : IDCANCEL);
        QCOMPARE(answer.password, accept ? QStringLiteral("typed pw") : QString());
    }
};

QTEST_MAIN(TestDialogUserInterface)
#include "test_dialog_user_interface.moc"
