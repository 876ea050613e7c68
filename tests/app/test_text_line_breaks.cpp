// Line breaks of hidden texts between the carrier and the real dialogs: a text
// stored with CR LF (as the Windows program writes it) or with LF shows as
// lines, and the text hidden again after the user typed a line break holds
// every break as CR LF.

#include "app/dialog_user_interface.h"
#include "core/carrier.h"
#include "dialogs/dlg_get_password.h"
#include "dialogs/dlg_hide_data.h"
#include "document/tavrisk_doc.h"
#include "framework/testing/modal_helpers.h"
#include "framework/testing/scripted_message_box.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

namespace core = tavrisk::core;

namespace {

// The same password hides the text and is typed into both dialogs.
const QByteArray kPassword = "pass1234";

// Paths go to the core functions in the file-system encoding.
std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Each character is sent as a key click to the dialog's window, so it reaches whichever control
// has focus; callers click the control first.
void TypeIntoWindow(QWidget* dialog, const QString& text)
{
    for (const QChar ch : text)
        QTest::keyClick(dialog->windowHandle(), ch.toLatin1());
}

void ClickAtCentre(QWidget* dialog, QWidget* control)
{
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, control->geometry().center());
}

// Each text block is one shown line, so a stored CR LF and a bare LF must both end a block for the
// two rows to match.
QStringList Lines(const QPlainTextEdit* box)
{
    QStringList lines;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

} // namespace

class TestTextLineBreaks : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        // The settings are kept inside the temporary folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_files.path());
    }

    void retrievedTextShowsLinesAndComesBackWithCrLf_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("CR LF, as the Windows program stores it") << QByteArray("first\r\nsecond");
        QTest::newRow("LF") << QByteArray("first\nsecond");
    }
    void retrievedTextShowsLinesAndComesBackWithCrLf()
    {
        QFETCH(QByteArray, stored);
        // The stored size makes the file name differ per row: carrier-13.bmp for CR LF and
        // carrier-12.bmp for LF.
        const QString carrier = m_files.filePath(QStringLiteral("carrier-%1.bmp").arg(stored.size()));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(carrier, "BMP"));
        // The text is hidden straight through core, with no dialog, so the stored line breaks are
        // exactly these bytes.
        QVERIFY(core::HideText(Native(carrier), kPassword.toStdString(), stored.toStdString()).ok());

        // Collects the text of each message box shown while it lives.
        ScriptedMessageBoxPresenter boxes;
        DialogUserInterface ui;
        CTavriskDoc document(ui);
        QVERIFY(document.OnOpenDocument(carrier));
        QStringList shown;
        // The handler for the hide-data dialog is armed inside the password handler, before Return
        // is pressed, because that dialog opens while the password step is still in progress.
        ActOnNextModalAs<CDlgGetPassword>([&](CDlgGetPassword* password) {
            QVERIFY(password);
            ClickAtCentre(password, password->passwordEdit());
            TypeIntoWindow(password, QString::fromLatin1(kPassword));
            ActOnNextModalAs<CDlgHideData>([&](CDlgHideData* entry) {
                QVERIFY(entry);
                // The lines are read before any typing, so they show the retrieved text as first
                // displayed.
                shown = Lines(entry->textEdit());
                // A click in the box, then Ctrl+End and a new line typed with Shift+Enter.
                ClickAtCentre(entry, entry->textEdit());
                QTest::keyClick(entry->windowHandle(), Qt::Key_End, Qt::ControlModifier);
                // In a Qt text box, Shift+Enter inserts a line separator rather than a new
                // paragraph, so the CR LF expected before "third" shows that kind of break is
                // written as CR LF too.
                QTest::keyClick(entry->windowHandle(), Qt::Key_Return, Qt::ShiftModifier);
                TypeIntoWindow(entry, QStringLiteral("third"));
                ClickAtCentre(entry, entry->passwordEdit());
                TypeIntoWindow(entry, QString::fromLatin1(kPassword));
                ClickAtCentre(entry, entry->confirmEdit());
                TypeIntoWindow(entry, QString::fromLatin1(kPassword));
                ClickAtCentre(entry, entry->GetDlgItem(IDOK));
            });
            QTest::keyClick(password->windowHandle(), Qt::Key_Return);
        });
        // This call runs the whole flow and returns once both dialogs have closed.
        document.OnRetrieveData();

        QCOMPARE(shown, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Data has been successfully encrypted and hidden inside the image.")});
        const auto block = core::UnlockLastBlock(Native(carrier), kPassword.toStdString());
        QVERIFY(block);
        const auto text = core::ReadHiddenText(Native(carrier), *block);
        QVERIFY(text);
        // Whichever form was stored, every break comes back as CR LF.
        QCOMPARE(QByteArray::fromStdString(*text), QByteArray("first\r\nsecond\r\nthird"));
    }
};

QTEST_MAIN(TestTextLineBreaks)
#include "test_text_line_breaks.moc"
