// The data-entry dialog as the user meets it: its template, the password
// rules and their messages, trimming, the text/file mode switch, Browse, the
// replace note, the keys, and the preview picture.

#include "dialogs/dlg_hide_data.h"
#include "dialogs/hide_data_preview.h"
#include "image/dib_image.h"
#include "recording_presenter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>
#include <QTimer>
#include <QtTest>

using tavrisk::core::BlockCipher;
Q_DECLARE_METATYPE(BlockCipher)

namespace {

const QString kLengthMessage = QStringLiteral("Please enter a password of length \nbetween 4 and 12");
const QString kStrongLengthMessage =
    QStringLiteral("Please enter a password of at least 8 characters\nfor strong encryption (at most 1023 bytes)");
const QString kConfirmMessage =
    QStringLiteral("Password confirmation failed.\nPlease enter same passwords in both boxes");

// Pixels from dialog units, computed here on their own from the font.
QRect expectedPixels(const QFont& font, const QRect& du)
{
    const QFontMetrics fm(font);
    const int avg = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    const int height = fm.height();
    auto scale = [](int v, int base, int div) { return (v * base + div / 2) / div; };
    return QRect(scale(du.x(), avg, 4), scale(du.y(), height, 8), scale(du.width(), avg, 4), scale(du.height(), height, 8));
}

// Answers Browse from a script instead of a file dialog.
class ScriptedHideData : public CDlgHideData {
public:
    QString answer;
    QStringList filtersOffered;

protected:
    QString ChooseFileToHide(const QString& nameFilter) override
    {
        filtersOffered.append(nameFilter);
        return answer;
    }
};

void showDialog(CDlgHideData& dlg)
{
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
}

QPushButton* button(const TkDialog& dlg, int id)
{
    return qobject_cast<QPushButton*>(dlg.GetDlgItem(id));
}

void enterPasswords(CDlgHideData& dlg, const QString& password, const QString& confirmation)
{
    dlg.passwordEdit()->setText(password);
    dlg.confirmEdit()->setText(confirmation);
}

QLabel* staticWithText(const CDlgHideData& dlg, const QString& text)
{
    for (QLabel* label : dlg.findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

QGroupBox* groupWithTitle(const CDlgHideData& dlg, const QString& title)
{
    for (QGroupBox* box : dlg.findChildren<QGroupBox*>())
        if (box->title() == title)
            return box;
    return nullptr;
}

QString writeImage(const QTemporaryDir& dir, const QString& name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    const QString path = dir.filePath(name);
    return image.save(path, "BMP") ? path : QString();
}

} // namespace

class TestDlgHideData : public QObject {
    Q_OBJECT
private slots:
    void templateControls()
    {
        CDlgHideData dlg;
        const QFont font = dlg.font();
        QCOMPARE(dlg.templateId(), 133);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Data Entry"));
        QCOMPARE(dlg.size(), expectedPixels(font, QRect(0, 0, 308, 292)).size());

        QCOMPARE(button(dlg, IDOK)->text(), QStringLiteral("Hide Now"));
        QVERIFY(!button(dlg, IDOK)->isDefault());
        QCOMPARE(button(dlg, IDOK)->geometry(), expectedPixels(font, QRect(189, 271, 50, 14)));
        QCOMPARE(button(dlg, IDCANCEL)->text(), QStringLiteral("Cancel"));
        QCOMPARE(dlg.browseButton(), button(dlg, 1001));
        QCOMPARE(dlg.browseButton()->text(), QStringLiteral("Browse..."));
        QCOMPARE(dlg.hideFileCheckBox(), dlg.GetDlgItem(1002));
        QCOMPARE(dlg.hideFileCheckBox()->text(), QStringLiteral("Hide A File"));
        QCOMPARE(dlg.hideFileCheckBox()->geometry(), expectedPixels(font, QRect(52, 114, 52, 11)));

        QCOMPARE(dlg.textEdit(), dlg.GetDlgItem(1000));
        QCOMPARE(dlg.textEdit()->geometry(), expectedPixels(font, QRect(9, 15, 285, 96)));
        QCOMPARE(dlg.textEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(dlg.textEdit()->tabChangesFocus());
        QCOMPARE(dlg.filePathEdit(), dlg.GetDlgItem(1004));
        QCOMPARE(dlg.filePathEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(dlg.passwordEdit(), dlg.GetDlgItem(1007));
        QCOMPARE(dlg.confirmEdit(), dlg.GetDlgItem(1008));
        QCOMPARE(dlg.passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg.confirmEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg.confirmEdit()->geometry(), expectedPixels(font, QRect(228, 186, 58, 12)));

        QCOMPARE(dlg.GetDlgItem(1006), static_cast<QWidget*>(dlg.preview()));
        QCOMPARE(dlg.preview()->text(), QStringLiteral("Static"));
        QCOMPARE(dlg.preview()->geometry(), expectedPixels(font, QRect(15, 166, 121, 82)));
        QCOMPARE(qobject_cast<QGroupBox*>(dlg.GetDlgItem(1005))->title(), QStringLiteral("Image Preview"));

        struct Static { const char* text; QRect du; Qt::Alignment align; };
        const Static statics[] = {
            {"Hide Some Text:", {10, 4, 76, 8}, Qt::AlignLeft},
            {"Enter Password:", {160, 170, 64, 11}, Qt::AlignRight},
            {"Confirm Password:", {160, 188, 64, 10}, Qt::AlignRight},
            {"Do not edit image using any image editor after you encrypt & hide your data.", {153, 214, 138, 18},
             Qt::AlignLeft},
        };
        for (const Static& s : statics) {
            QLabel* label = staticWithText(dlg, QString::fromUtf8(s.text));
            QVERIFY2(label, s.text);
            QCOMPARE(label->geometry(), expectedPixels(font, s.du));
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, s.align);
            QVERIFY(label->wordWrap());
        }
        QCOMPARE(groupWithTitle(dlg, QStringLiteral("Encrypt Data With Password"))->geometry(),
                 expectedPixels(font, QRect(148, 155, 148, 49)));
        QCOMPARE(groupWithTitle(dlg, QStringLiteral("Important Note:"))->geometry(),
                 expectedPixels(font, QRect(148, 206, 148, 49)));
        QCOMPARE(groupWithTitle(dlg, QString())->geometry(), expectedPixels(font, QRect(8, 115, 287, 33)));
        QCOMPARE(dlg.GetDlgItem(1011)->geometry(), expectedPixels(font, QRect(153, 232, 138, 19)));
        // The strong-encryption box sits in the free strip left of "Hide Now".
        QCOMPARE(dlg.strongCheckBox(), dlg.GetDlgItem(1012));
        QCOMPARE(dlg.strongCheckBox()->text(), QStringLiteral("Use strong encryption"));
        QCOMPARE(dlg.strongCheckBox()->geometry(), expectedPixels(font, QRect(10, 273, 120, 10)));
        QVERIFY(dlg.strongCheckBox()->geometry().right() < button(dlg, IDOK)->geometry().left());
        QVERIFY(dlg.strongCheckBox()->geometry().top() > groupWithTitle(dlg, QStringLiteral("Image Preview"))->geometry().bottom());

        // Template order is the tab order.
        const QList<int> tabStops{IDOK, IDCANCEL, 1000, 1001, 1002, 1004, 1007, 1008, 1012};
        QList<int> order;
        for (QWidget* w = dlg.nextInFocusChain(); w != &dlg; w = w->nextInFocusChain())
            for (int id : tabStops)
                if (dlg.GetDlgItem(id) == w && (w->focusPolicy() & Qt::TabFocus))
                    order.append(id);
        QCOMPARE(order, tabStops);
    }

    void initialisationStartsInTextMode()
    {
        CDlgHideData dlg;
        QVERIFY(dlg.m_strText.isEmpty() && dlg.m_strFilePath.isEmpty() && dlg.m_strPassword.isEmpty());
        QVERIFY(dlg.m_strImagePath.isEmpty());
        QCOMPARE(dlg.m_bHideFile, 0);
        QCOMPARE(dlg.m_bHasHiddenData, 0);
        dlg.m_strText = QStringLiteral("Enter text to hide.");
        dlg.m_bHideFile = 1;  // whatever the caller left, each showing starts in text mode
        showDialog(dlg);

        QCOMPARE(dlg.textEdit()->toPlainText(), QStringLiteral("Enter text to hide."));
        QVERIFY(dlg.textEdit()->isEnabled());
        QVERIFY(!dlg.filePathEdit()->isEnabled());
        QVERIFY(!dlg.browseButton()->isEnabled());
        QVERIFY(!dlg.hideFileCheckBox()->isChecked());
        QCOMPARE(dlg.m_bHideFile, 0);
        // The focus starts on the first tab stop, "Hide Now".
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(dlg, IDOK)));
    }

    void replaceNoteOnlyForOne_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("note");
        const QString note =
            QStringLiteral("Existing hidden data will be replaced by this new data, after you click 'Hide Now'");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("1") << 1 << note;
        QTest::newRow("2") << 2 << QString();
        QTest::newRow("255") << 255 << QString();
    }
    void replaceNoteOnlyForOne()
    {
        QFETCH(int, flag);
        QFETCH(QString, note);
        CDlgHideData dlg;
        dlg.m_bHasHiddenData = static_cast<std::uint8_t>(flag);
        showDialog(dlg);
        QCOMPARE(dlg.GetDlgItemText(1011), note);
    }

    void passwordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<QString>("stored");
        QTest::newRow("3 bytes") << "abc" << "abc" << kLengthMessage << "abc";
        QTest::newRow("4 bytes") << "abcd" << "abcd" << QString() << "abcd";
        QTest::newRow("12 bytes") << "abcdefghijkl" << "abcdefghijkl" << QString() << "abcdefghijkl";
        QTest::newRow("13 bytes") << "abcdefghijklm" << "abcdefghijklm" << kLengthMessage << "abcdefghijklm";
        QTest::newRow("empty") << "" << "" << kLengthMessage << "";
        QTest::newRow("padded to 16, 4 inside") << "      pass      " << "pass\t" << QString() << "pass";
        QTest::newRow("inner blank stays") << " pa ss " << "pa ss" << QString() << "pa ss";
        QTest::newRow("length before confirmation") << "abc" << "xyz" << kLengthMessage << "abc";
        QTest::newRow("confirmation differs") << "secret" << "secreT" << kConfirmMessage << "secret";
        QTest::newRow("case only") << "Secret" << "secret" << kConfirmMessage << "Secret";
        QTest::newRow("empty confirmation") << "secret" << "" << kConfirmMessage << "secret";
        // UTF-8 bytes count, not characters.
        QTest::newRow("4 chars, 12 bytes") << "€€€€" << "€€€€" << QString() << "€€€€";
        QTest::newRow("5 chars, 13 bytes") << "€€€€a" << "€€€€a" << kLengthMessage << "€€€€a";
        QTest::newRow("2 chars, 4 bytes") << "éé" << "éé" << QString() << "éé";
        QTest::newRow("2 chars, 3 bytes") << "éa" << "éa" << kLengthMessage << "éa";
    }
    void passwordRules()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        RecordingPresenter boxes;
        CDlgHideData dlg;
        dlg.m_strText = QStringLiteral("text");
        showDialog(dlg);
        enterPasswords(dlg, password, confirmation);

        QTest::mouseClick(button(dlg, IDOK), Qt::LeftButton);

        QCOMPARE(dlg.m_strPassword, stored);
        if (message.isEmpty()) {
            QVERIFY(boxes.requests.isEmpty());
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), IDOK);
            return;
        }
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.requests.first().icon, MB_ICONINFORMATION);
        QCOMPARE(boxes.requests.first().buttons, MB_OK);
        // The dialog stays open with every entry as it was.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.passwordEdit()->text(), password);
        QCOMPARE(dlg.confirmEdit()->text(), confirmation);
        QCOMPARE(dlg.textEdit()->toPlainText(), QStringLiteral("text"));
    }

    void strongPasswordRules_data()
    {
        QTest::addColumn<BlockCipher>("start"); // m_cipher as the caller sets it
        QTest::addColumn<bool>("click");        // the user clicks the box once
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");   // empty: accepted
        QTest::addColumn<BlockCipher>("chosen");  // m_cipher after OK
        constexpr auto Legacy = BlockCipher::Legacy;
        constexpr auto Strong = BlockCipher::Strong;
        const QString p1023(1023, QLatin1Char('p'));
        QTest::newRow("7 bytes") << Strong << false << "seven77" << kStrongLengthMessage << Strong;
        QTest::newRow("8 bytes") << Strong << false << "eight888" << QString() << Strong;
        QTest::newRow("13 bytes") << Strong << false << "thirteen13131" << QString() << Strong;
        QTest::newRow("1023 bytes") << Strong << false << p1023 << QString() << Strong;
        QTest::newRow("1024 bytes") << Strong << false << p1023 + "p" << kStrongLengthMessage << Strong;
        QTest::newRow("3 chars, 9 bytes") << Strong << false << "€€€" << QString() << Strong;
        QTest::newRow("4 bytes, ticked by the user") << Legacy << true << "abcd" << kStrongLengthMessage << Legacy;
        QTest::newRow("13 bytes, unticked by the user")
            << Strong << true << "thirteen13131" << kLengthMessage << Strong;
        QTest::newRow("4 bytes, unticked by the user") << Strong << true << "abcd" << QString() << Legacy;
    }
    void strongPasswordRules()
    {
        QFETCH(BlockCipher, start);
        QFETCH(bool, click);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(BlockCipher, chosen);
        RecordingPresenter boxes;
        CDlgHideData dlg;
        QCOMPARE(dlg.m_cipher, BlockCipher::Legacy);
        dlg.m_cipher = start;
        showDialog(dlg);
        QCOMPARE(dlg.strongCheckBox()->isChecked(), start == BlockCipher::Strong);
        if (click)
            QTest::mouseClick(dlg.strongCheckBox(), Qt::LeftButton, {}, QPoint(4, dlg.strongCheckBox()->height() / 2));
        enterPasswords(dlg, password, password);
        QTest::mouseClick(button(dlg, IDOK), Qt::LeftButton);
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(dlg.isVisible(), !message.isEmpty());
        QCOMPARE(dlg.m_cipher, chosen);
    }

    void textAndPathAreTrimmed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<QString>("storedPath");
        QTest::newRow("outer white space") << " \t\n hello\n  world \t\n\n" << "  /tmp/a b.txt\t"
                                           << "hello\r\n  world" << "/tmp/a b.txt";
        QTest::newRow("only blanks and breaks") << " \n\n \t \n" << "   " << "" << "";
        QTest::newRow("line and paragraph separators are white space")
            << "\u2028 \u2029x\u2028y\u2029" << "\u2028/p\u2029" << "x\r\ny" << "/p";
        QTest::newRow("only separators") << "\u2028\u2029 \u2028" << "" << "" << "";
        QTest::newRow("CR LF stays CR LF") << "a\r\nb" << "" << "a\r\nb" << "";
        QTest::newRow("LF comes back as CR LF") << "a\nb\n\nc" << "" << "a\r\nb\r\n\r\nc" << "";
        QTest::newRow("no-break spaces are text") << "\u00a0x\u00a0" << "/p" << "\u00a0x\u00a0" << "/p";
        QTest::newRow("empty") << "" << "" << "" << "";
    }
    void textAndPathAreTrimmed()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(QString, storedText);
        QFETCH(QString, storedPath);
        RecordingPresenter boxes;
        CDlgHideData dlg;
        dlg.m_strText = text;
        showDialog(dlg);
        dlg.filePathEdit()->setText(path);  // read in text mode too, though disabled
        enterPasswords(dlg, QStringLiteral("word"), QStringLiteral("word"));

        QTest::mouseClick(button(dlg, IDOK), Qt::LeftButton);

        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(dlg.result(), IDOK);
        QCOMPARE(dlg.m_bHideFile, 0);
        QCOMPARE(dlg.m_strText, storedText);
        QCOMPARE(dlg.m_strFilePath, storedPath);
    }

    // Enter and Shift+Enter typed in the text box, with the focus put there
    // by a click, come out as CR LF; a box that holds only breaks is empty.
    void typedLineBreaks_data()
    {
        QTest::addColumn<QStringList>("keys");  // "\\n": Enter, "\\N": Shift+Enter, else typed
        QTest::addColumn<QString>("storedText");
        QTest::newRow("Enter and Shift+Enter")
            << QStringList{"one", "\\n", "two", "\\N", "three"} << QStringLiteral("one\r\ntwo\r\nthree");
        QTest::newRow("Shift+Enter only") << QStringList{"\\N", "\\N", " ", "\\N"} << QString();
        QTest::newRow("breaks around a word") << QStringList{"\\N", "\\n", "x", "\\N"} << QStringLiteral("x");
    }
    void typedLineBreaks()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, storedText);
        RecordingPresenter boxes;
        CDlgHideData dlg;
        showDialog(dlg);
        QWindow* window = dlg.windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, dlg.textEdit()->geometry().center());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.textEdit()));
        for (const QString& key : keys) {
            if (key == QLatin1String("\\n"))
                QTest::keyClick(window, Qt::Key_Return);
            else if (key == QLatin1String("\\N"))
                QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
            else
                for (const QChar ch : key)
                    QTest::keyClick(window, ch.toLatin1());
        }
        QVERIFY(dlg.isVisible());  // Enter in the text box breaks the line
        enterPasswords(dlg, QStringLiteral("word"), QStringLiteral("word"));

        QTest::mouseClick(window, Qt::LeftButton, {}, button(dlg, IDOK)->geometry().center());

        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(dlg.result(), IDOK);
        QCOMPARE(dlg.m_strText, storedText);
    }

    // A text read with CR LF, LF or CR between its lines shows them as lines.
    void readTextShowsItsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF") << QStringLiteral("first\r\nsecond\r\nthird");
        QTest::newRow("LF") << QStringLiteral("first\nsecond\nthird");
        QTest::newRow("CR") << QStringLiteral("first\rsecond\rthird");
    }
    void readTextShowsItsLines()
    {
        QFETCH(QString, text);
        CDlgHideData dlg;
        dlg.m_strText = text;
        showDialog(dlg);
        const QTextDocument* document = dlg.textEdit()->document();
        QCOMPARE(document->blockCount(), 3);
        QCOMPARE(document->findBlockByNumber(0).text(), QStringLiteral("first"));
        QCOMPARE(document->findBlockByNumber(1).text(), QStringLiteral("second"));
        QCOMPARE(document->findBlockByNumber(2).text(), QStringLiteral("third"));
        dlg.close();
    }

    void modeSwitchKeepsBothEntries()
    {
        RecordingPresenter boxes;
        ScriptedHideData dlg;
        dlg.m_strText = QStringLiteral("Enter text to hide.");
        showDialog(dlg);
        dlg.textEdit()->setPlainText(QStringLiteral("my note\nline two"));

        for (bool fileMode : {true, false, true}) {
            QTest::mouseClick(dlg.hideFileCheckBox(), Qt::LeftButton);
            QCOMPARE(dlg.hideFileCheckBox()->isChecked(), fileMode);
            QCOMPARE(dlg.m_bHideFile, fileMode ? 1 : 0);
            QCOMPARE(dlg.filePathEdit()->isEnabled(), fileMode);
            QCOMPARE(dlg.browseButton()->isEnabled(), fileMode);
            QCOMPARE(dlg.textEdit()->isEnabled(), !fileMode);
            QCOMPARE(dlg.textEdit()->toPlainText(), QStringLiteral("my note\nline two"));
            if (fileMode && dlg.filePathEdit()->text().isEmpty())
                dlg.filePathEdit()->setText(QStringLiteral("/srv/report.pdf"));
            QCOMPARE(dlg.filePathEdit()->text(), QStringLiteral("/srv/report.pdf"));
        }

        enterPasswords(dlg, QStringLiteral("word"), QStringLiteral("word"));
        QTest::mouseClick(button(dlg, IDOK), Qt::LeftButton);
        QCOMPARE(dlg.result(), IDOK);
        QCOMPARE(dlg.m_bHideFile, 1);
        QCOMPARE(dlg.m_strFilePath, QStringLiteral("/srv/report.pdf"));
        QCOMPARE(dlg.m_strText, QStringLiteral("my note\r\nline two"));  // filled whatever the mode
    }

    void fileModeWithEmptyPathStillEndsWithOk()
    {
        RecordingPresenter boxes;
        CDlgHideData dlg;
        dlg.m_strText = QStringLiteral("Enter text to hide.");
        showDialog(dlg);
        QTest::mouseClick(dlg.hideFileCheckBox(), Qt::LeftButton);
        enterPasswords(dlg, QStringLiteral("word"), QStringLiteral("word"));

        QTest::mouseClick(button(dlg, IDOK), Qt::LeftButton);

        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(dlg.result(), IDOK);
        QCOMPARE(dlg.m_bHideFile, 1);
        QVERIFY(dlg.m_strFilePath.isEmpty());
        QCOMPARE(dlg.m_strText, QStringLiteral("Enter text to hide."));
    }

    void browseFillsThePathOrChangesNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen") << "/home/u/My Files/plan.odt" << "/home/u/My Files/plan.odt";
        QTest::newRow("cancelled") << "" << "/typed/by/hand";
    }
    void browseFillsThePathOrChangesNothing()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        ScriptedHideData dlg;
        dlg.answer = answer;
        showDialog(dlg);
        QTest::mouseClick(dlg.hideFileCheckBox(), Qt::LeftButton);
        dlg.filePathEdit()->setText(QStringLiteral("/typed/by/hand"));

        QTest::mouseClick(dlg.browseButton(), Qt::LeftButton);

        QCOMPARE(dlg.filtersOffered, QStringList{QStringLiteral("All Files(*.*) (*)")});
        QCOMPARE(dlg.filePathEdit()->text(), expected);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.m_strFilePath.isEmpty());  // read only on OK
    }

    void keys_data()
    {
        QTest::addColumn<int>("focus");  // control id
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");  // -1: still open
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("browseRuns");
        QTest::newRow("Enter in password runs OK") << 1007 << int(Qt::Key_Return) << "word" << IDOK << QStringList() << 0;
        QTest::newRow("Enter in confirmation validates")
            << 1008 << int(Qt::Key_Return) << "abc" << -1 << QStringList{kLengthMessage} << 0;
        QTest::newRow("Enter on the check box runs OK") << 1002 << int(Qt::Key_Return) << "word" << IDOK << QStringList() << 0;
        QTest::newRow("Enter in the text box is a line break")
            << 1000 << int(Qt::Key_Return) << "word" << -1 << QStringList() << 0;
        QTest::newRow("Enter on Cancel cancels") << IDCANCEL << int(Qt::Key_Return) << "word" << IDCANCEL
                                                 << QStringList() << 0;
        QTest::newRow("Enter on Browse browses") << 1001 << int(Qt::Key_Return) << "word" << -1 << QStringList() << 1;
        QTest::newRow("Escape in the text box") << 1000 << int(Qt::Key_Escape) << "abc" << IDCANCEL << QStringList() << 0;
        QTest::newRow("Escape in password") << 1007 << int(Qt::Key_Escape) << "abc" << IDCANCEL << QStringList() << 0;
    }
    void keys()
    {
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(QString, password);
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        QFETCH(int, browseRuns);
        RecordingPresenter boxes;
        ScriptedHideData dlg;
        dlg.m_strText = QStringLiteral("line");
        showDialog(dlg);
        if (focus == 1001)
            QTest::mouseClick(dlg.hideFileCheckBox(), Qt::LeftButton);
        enterPasswords(dlg, password, password);
        QWidget* target = dlg.GetDlgItem(focus);
        target->setFocus();
        if (focus == 1000)
            dlg.textEdit()->moveCursor(QTextCursor::End);

        QTest::keyClick(target, Qt::Key(key));

        QCOMPARE(boxes.texts(), messages);
        QCOMPARE(dlg.filtersOffered.size(), browseRuns);
        QCOMPARE(dlg.isVisible(), result == -1);
        if (result != -1)
            QCOMPARE(dlg.result(), result);
        if (focus == 1000 && key == Qt::Key_Return)
            QCOMPARE(dlg.textEdit()->toPlainText(), QStringLiteral("line\n"));
    }

    void doModalEndsWithOk()
    {
        RecordingPresenter boxes;
        CDlgHideData dlg;
        dlg.m_strText = QStringLiteral("Enter text to hide.");
        QTimer::singleShot(0, &dlg, [&dlg] {
            enterPasswords(dlg, QStringLiteral("abcd"), QStringLiteral("abcd"));
            dlg.confirmEdit()->setFocus();
            QTest::keyClick(dlg.confirmEdit(), Qt::Key_Return);
        });
        QCOMPARE(dlg.DoModal(), IDOK);
        QCOMPARE(dlg.m_strText, QStringLiteral("Enter text to hide."));
        QCOMPARE(dlg.m_strPassword, QStringLiteral("abcd"));
        QVERIFY(boxes.requests.isEmpty());
    }

    void previewFit_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("wide") << QSize(180, 130) << QSize(400, 300) << QSize(180, 135);
        QTest::newRow("tall") << QSize(180, 130) << QSize(300, 400) << QSize(97, 130);
        QTest::newRow("square") << QSize(180, 130) << QSize(250, 250) << QSize(130, 130);
        QTest::newRow("wide overflows the box") << QSize(100, 20) << QSize(200, 100) << QSize(100, 50);
        QTest::newRow("tall overflows the box") << QSize(20, 100) << QSize(100, 200) << QSize(50, 100);
        QTest::newRow("one pixel") << QSize(121, 82) << QSize(1, 1) << QSize(82, 82);
        QTest::newRow("empty picture") << QSize(180, 130) << QSize(0, 0) << QSize();
    }
    void previewFit()
    {
        QFETCH(QSize, box);
        QFETCH(QSize, picture);
        QFETCH(QSize, drawn);
        QCOMPARE(PreviewDrawSize(box.width(), box.height(), picture.width(), picture.height()), drawn);
    }

    void previewDrawsFromTheTopLeft_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::newRow("wide") << QSize(40, 20);
        QTest::newRow("tall") << QSize(20, 40);
    }
    void previewDrawsFromTheTopLeft()
    {
        QFETCH(QSize, picture);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CDlgHideData dlg;
        dlg.m_strImagePath = writeImage(dir, QStringLiteral("carrier.bmp"), picture.width(), picture.height());
        QVERIFY(!dlg.m_strImagePath.isEmpty());
        auto decoded = std::make_shared<CDibImage>();
        QCOMPARE(decoded->Load(dlg.m_strImagePath), S_OK_STATUS);
        dlg.m_pPicture = decoded;
        showDialog(dlg);

        const QImage shot = dlg.preview()->grab().toImage();
        const QSize box = dlg.preview()->size();
        const QSize drawn = PreviewDrawSize(box.width(), box.height(), picture.width(), picture.height());
        QVERIFY(drawn.width() < box.width() || drawn.height() < box.height());
        const QRgb red = qRgb(255, 0, 0);
        QCOMPARE(shot.pixel(0, 0), red);
        QCOMPARE(shot.pixel(drawn.width() - 1, drawn.height() - 1), red);
        if (drawn.width() < box.width())
            QVERIFY(shot.pixel(drawn.width(), 0) != red);
        if (drawn.height() < box.height())
            QVERIFY(shot.pixel(0, drawn.height()) != red);
    }

    void previewWithoutPictureShowsItsText_data()
    {
        QTest::addColumn<bool>("emptyPicture");  // false: none at all
        QTest::newRow("no picture") << false;
        QTest::newRow("an empty picture") << true;
    }
    void previewWithoutPictureShowsItsText()
    {
        QFETCH(bool, emptyPicture);
        RecordingPresenter boxes;
        CDlgHideData dlg;
        if (emptyPicture)
            dlg.m_pPicture = std::make_shared<CDibImage>();
        showDialog(dlg);
        QCOMPARE(dlg.preview()->text(), QStringLiteral("Static"));
        const QImage shot = dlg.preview()->grab().toImage();
        dlg.preview()->setImage(nullptr);
        QCOMPARE(dlg.preview()->grab().toImage(), shot);  // drawn as with no picture at all
        dlg.preview()->setText(QString());
        QVERIFY(dlg.preview()->grab().toImage() != shot);  // which is the text
        QVERIFY(boxes.requests.isEmpty());
    }
};

QTEST_MAIN(TestDlgHideData)
#include "test_dlg_hide_data.moc"
