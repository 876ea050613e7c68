// The password prompt as the user meets it: its template, the blank-entry
// message, trimming, and the keys that end it.

#include "dialogs/dlg_get_password.h"
#include "recording_presenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The refusal text for a blank entry; each recorded message box text is compared against it.
const QString kBlankMessage = QStringLiteral("Please enter a password.");

// Pixels from dialog units, computed here on their own from the font.
QRect expectedPixels(const QFont& font, const QRect& du)
{
    const QFontMetrics fm(font);
    // Fifty-two letters divided by 26 gives twice the average character width, and adding 1 before
    // halving rounds it to the nearest pixel. For example, an advance of 364 gives 14, then (14 +
    // 1) / 2 = 7.
    const int avg = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    const int height = fm.height();
    // Rounds to the nearest pixel, with x units as quarters of the average width and y units as
    // eighths of the font height. For example, a width of 153 units at an average of 7 gives (1071
    // + 2) / 4 = 268.
    auto scale = [](int v, int base, int div) { return (v * base + div / 2) / div; };
    return QRect(scale(du.x(), avg, 4), scale(du.y(), height, 8), scale(du.width(), avg, 4), scale(du.height(), height, 8));
}

// Returns the given ids in the order their widgets appear in the focus chain. Ids whose widget is
// not in the chain are left out.
QList<int> tabOrderIds(const TkDialog& dlg, const QList<int>& ids)
{
    QList<int> order;
    QWidget* w = const_cast<TkDialog&>(dlg).nextInFocusChain();
    // The walk starts after the dialog and stops on coming back to it. The guard caps it at 1000
    // steps, so a chain that never returns cannot hang the test.
    for (int guard = 0; w != &dlg && guard < 1000; w = w->nextInFocusChain(), ++guard)
        for (int id : ids)
            if (dlg.GetDlgItem(id) == w)
                order.append(id);
    return order;
}

// Waits for the window to be active before focusing the edit, so later key clicks reach the edit.
// A failed wait is recorded, but QVERIFY returns only from this helper, so the calling test keeps
// running.
void showAndFocus(CDlgGetPassword& dlg)
{
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.passwordEdit()->setFocus();
}

QPushButton* button(const TkDialog& dlg, int id)
{
    // Null when the id names no widget or a widget that is not a QPushButton.
    return qobject_cast<QPushButton*>(dlg.GetDlgItem(id));
}

} // namespace

class TestDlgGetPassword : public QObject {
    Q_OBJECT
private slots:
    void templateControls()
    {
        CDlgGetPassword dlg;
        QCOMPARE(dlg.templateId(), 134);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Password"));
        // Only the size is compared, since the template rectangle starts at the origin.
        QCOMPARE(dlg.size(), expectedPixels(dlg.font(), QRect(0, 0, 153, 74)).size());
        QVERIFY(dlg.m_strPassword.isEmpty());

        QCOMPARE(button(dlg, IDOK)->text(), QStringLiteral("OK"));
        QVERIFY(button(dlg, IDOK)->isDefault());
        QCOMPARE(button(dlg, IDCANCEL)->text(), QStringLiteral("Cancel"));
        QVERIFY(!button(dlg, IDCANCEL)->isDefault());
        QCOMPARE(dlg.passwordEdit(), dlg.GetDlgItem(1007));
        QCOMPARE(dlg.passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg.passwordEdit()->maxLength(), 32767);  // Qt's default: no limit set
        // Tab order follows the template: OK, then Cancel, then the edit.
        QCOMPARE(tabOrderIds(dlg, {IDOK, IDCANCEL, 1007}), (QList<int>{IDOK, IDCANCEL, 1007}));

        // Positions are dialog units turned into pixels by the font.
        QCOMPARE(dlg.passwordEdit()->geometry(), expectedPixels(dlg.font(), QRect(21, 25, 96, 13)));
        QCOMPARE(button(dlg, IDCANCEL)->geometry(), expectedPixels(dlg.font(), QRect(82, 51, 50, 14)));
        const QList<QLabel*> labels = dlg.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QStringLiteral("Please enter your password to retrieve hidden data"));
        QVERIFY(labels.first()->wordWrap());
        QCOMPARE(labels.first()->geometry(), expectedPixels(dlg.font(), QRect(22, 5, 112, 17)));
    }

    void focusStartsOnOk()
    {
        CDlgGetPassword dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // Focus lands on OK, the first tab stop, not on the password edit.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(dlg, IDOK)));
    }

    void blankEntryIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("    ");
        QTest::newRow("blanks and tabs") << QStringLiteral(" \t \t ");
        // Every row holds only characters that trimming removes, so each becomes an empty
        // password.
        QTest::newRow("line breaks") << QStringLiteral("\r\n\v\f");
    }
    void blankEntryIsRefused()
    {
        QFETCH(QString, typed);
        RecordingPresenter boxes;
        CDlgGetPassword dlg;
        showAndFocus(dlg);
        dlg.passwordEdit()->setText(typed);

        // The second click checks that the refusal repeats and that the first message did not end
        // the dialog.
        QTest::mouseClick(button(dlg, IDOK), Qt::LeftButton);
        QTest::mouseClick(button(dlg, IDOK), Qt::LeftButton);

        QCOMPARE(boxes.texts(), (QStringList{kBlankMessage, kBlankMessage}));
        QCOMPARE(boxes.requests.first().icon, MB_ICONINFORMATION);
        QCOMPARE(boxes.requests.first().buttons, MB_OK);
        QCOMPARE(boxes.requests.first().caption, QStringLiteral("Tavrisk"));
        QVERIFY(dlg.isVisible());
        // A refusal leaves the edit's text untrimmed, exactly as typed.
        QCOMPARE(dlg.passwordEdit()->text(), typed);
    }

    void entryIsTrimmedAndAccepted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("secret") << QStringLiteral("secret");
        QTest::newRow("outer blanks") << QStringLiteral("  pa ss\t ") << QStringLiteral("pa ss");
        QTest::newRow("one character") << QStringLiteral(" x ") << QStringLiteral("x");
        // 5000 characters fit under the edit's default maximum of 32767 and come back whole.
        QTest::newRow("very long") << QString(5000, QLatin1Char('p')) << QString(5000, QLatin1Char('p'));
        // U+00A0 must survive, so the dialog's trimming does not treat the no-break space as white
        // space.
        QTest::newRow("no-break space is text") << QStringLiteral("\u00a0k\u00a0") << QStringLiteral("\u00a0k\u00a0");
    }
    void entryIsTrimmedAndAccepted()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        RecordingPresenter boxes;
        CDlgGetPassword dlg;
        showAndFocus(dlg);
        dlg.passwordEdit()->setText(typed);

        QTest::mouseClick(button(dlg, IDOK), Qt::LeftButton);

        QVERIFY(boxes.requests.isEmpty());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), IDOK);
        QCOMPARE(dlg.m_strPassword, password);
    }

    void keysAndCloseBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("action");  // 0 Enter, 1 Escape, 2 Cancel button, 3 close box
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("Enter accepts") << QStringLiteral("word") << 0 << IDOK << QStringList();
        // A result of -1 marks a dialog still open, whose result is not compared.
        QTest::newRow("Enter on blank") << QStringLiteral(" ") << 0 << -1 << QStringList{kBlankMessage};
        QTest::newRow("Escape") << QString() << 1 << IDCANCEL << QStringList();
        QTest::newRow("Cancel") << QStringLiteral("word") << 2 << IDCANCEL << QStringList();
        QTest::newRow("close box") << QString() << 3 << IDCANCEL << QStringList();
    }
    void keysAndCloseBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, action);
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        RecordingPresenter boxes;
        CDlgGetPassword dlg;
        showAndFocus(dlg);
        dlg.passwordEdit()->setText(typed);

        switch (action) {
        case 0: QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return); break;
        case 1: QTest::keyClick(dlg.passwordEdit(), Qt::Key_Escape); break;
        case 2: QTest::mouseClick(button(dlg, IDCANCEL), Qt::LeftButton); break;
        default: dlg.close(); break;
        }

        QCOMPARE(boxes.texts(), messages);
        // The dialog is visible only for the -1 rows; every other action must have closed it.
        QCOMPARE(dlg.isVisible(), result == -1);
        if (result != -1)
            QCOMPARE(dlg.result(), result);
    }

    void doModalReturnsOkWithTheTrimmedPassword()
    {
        RecordingPresenter boxes;
        CDlgGetPassword dlg;
        // The zero-delay timer fires once DoModal's event loop runs, so the typing reaches the
        // shown dialog.
        QTimer::singleShot(0, &dlg, [&dlg] {
            dlg.passwordEdit()->setFocus();
            QTest::keyClicks(dlg.passwordEdit(), QStringLiteral(" open sesame "));
            // Keypad Enter, sent with its modifier, must accept just as Return does.
            QTest::keyClick(dlg.passwordEdit(), Qt::Key_Enter, Qt::KeypadModifier);
        });
        QCOMPARE(dlg.DoModal(), IDOK);
        // Only the outer blanks are removed; the inner one stays.
        QCOMPARE(dlg.m_strPassword, QStringLiteral("open sesame"));
        QVERIFY(boxes.requests.isEmpty());
    }
};

QTEST_MAIN(TestDlgGetPassword)
#include "test_dlg_get_password.moc"
