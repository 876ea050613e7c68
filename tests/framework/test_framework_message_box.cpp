// The one message-box routine: caption, icon rule, owner, presenter injection
// and the wait cursor, and the real QMessageBox presenter's button answers.

#include "framework/message_box.h"
#include "framework/testing/modal_helpers.h"
#include "framework/testing/scripted_message_box.h"
#include "framework/wait_cursor.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TestFrameworkMessageBox : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test. It clears the registered main window because each test's QMainWindow
    // is a local that is destroyed when the test returns, so the next test's owner lookup must not
    // see it. It also checks that no wait cursor layer was left behind.
    void cleanup()
    {
        SetMessageBoxMainWindow(nullptr);
        QVERIFY(NoOverrideCursor());
    }

    void captionIsTheApplicationName()
    {
        // The scripted presenter takes every TkMessageBox request while it is in scope and records
        // it without showing a window. No answer is scripted for this OK-only box.
        ScriptedMessageBoxPresenter boxes;
        TkMessageBox(QStringLiteral("Data has been successfully encrypted and hidden inside the image."));
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.requests().at(0).caption, QStringLiteral("Tavrisk"));
        QCOMPARE(boxes.texts().at(0), QStringLiteral("Data has been successfully encrypted and hidden inside the image."));
    }

    // Each row gives the type passed to TkMessageBox, then the button part and the icon part
    // expected in the request. For example, MB_OK | MB_ICONSTOP must split into MB_OK and
    // MB_ICONSTOP, while a bare MB_OK gets MB_ICONEXCLAMATION added.
    void iconRule_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<unsigned>("buttons");
        QTest::addColumn<unsigned>("icon");
        // No icon named: the four common sets get the exclamation icon.
        QTest::newRow("OK") << MB_OK << MB_OK << MB_ICONEXCLAMATION;
        QTest::newRow("OK Cancel") << MB_OKCANCEL << MB_OKCANCEL << MB_ICONEXCLAMATION;
        QTest::newRow("Yes No") << MB_YESNO << MB_YESNO << MB_ICONEXCLAMATION;
        QTest::newRow("Yes No Cancel") << MB_YESNOCANCEL << MB_YESNOCANCEL << MB_ICONEXCLAMATION;
        // The other sets stay without one.
        QTest::newRow("Abort Retry Ignore") << MB_ABORTRETRYIGNORE << MB_ABORTRETRYIGNORE << 0u;
        QTest::newRow("Retry Cancel") << MB_RETRYCANCEL << MB_RETRYCANCEL << 0u;
        // A named icon is kept as it is.
        QTest::newRow("OK information") << (MB_OK | MB_ICONINFORMATION) << MB_OK << MB_ICONINFORMATION;
        QTest::newRow("OK stop") << (MB_OK | MB_ICONSTOP) << MB_OK << MB_ICONSTOP;
        QTest::newRow("Yes No question") << (MB_YESNO | MB_ICONQUESTION) << MB_YESNO << MB_ICONQUESTION;
        QTest::newRow("Retry Cancel stop") << (MB_RETRYCANCEL | MB_ICONSTOP) << MB_RETRYCANCEL << MB_ICONSTOP;
        QTest::newRow("Yes No exclamation") << (MB_YESNO | MB_ICONEXCLAMATION) << MB_YESNO << MB_ICONEXCLAMATION;
    }
    void iconRule()
    {
        QFETCH(unsigned, type);
        QFETCH(unsigned, buttons);
        QFETCH(unsigned, icon);
        ScriptedMessageBoxPresenter boxes;
        // One answer is scripted so that the question rows (Yes No, Retry Cancel and the like)
        // have something to return.
        boxes.answer(IDCANCEL);
        TkMessageBox(QStringLiteral("text"), type);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.requests().at(0).buttons, buttons);
        QCOMPARE(boxes.requests().at(0).icon, icon);
        // ResolveMessageBox is the same rule, for doubles that bypass the presenter.
        QCOMPARE(ResolveMessageBox(QStringLiteral("text"), type).icon, icon);
    }

    // Presenters nest. While the inner one exists it takes the boxes, and its destruction hands
    // them back to the outer one.
    void presenterAnswerIsReturnedAndPreviousPresenterComesBack()
    {
        ScriptedMessageBoxPresenter outer;
        {
            ScriptedMessageBoxPresenter inner;
            inner.answer(IDNO);
            QCOMPARE(TkMessageBox(QStringLiteral("Overwrite?"), MB_YESNO), IDNO);
            QCOMPARE(inner.boxes().size(), 1);
            // Zero pending answers shows that the box consumed the IDNO that was scripted for it.
            QCOMPARE(inner.pendingAnswers(), 0);
        }
        outer.answer(IDYES);
        QCOMPARE(TkMessageBox(QStringLiteral("Again?"), MB_YESNOCANCEL), IDYES);
        // The outer presenter saw only the second box, so "Overwrite?" went to the inner presenter
        // alone.
        QCOMPARE(outer.texts(), QStringList{QStringLiteral("Again?")});
    }

    void unscriptedQuestionIsCaughtAndCancelled()
    {
        ScriptedMessageBoxPresenter boxes;
        // With failing turned off, an unscripted question becomes a recorded failure rather than a
        // failed test. The test can then check that IDCANCEL is returned and that the failure text
        // quotes the question.
        boxes.setFailTestOnProblem(false);
        QCOMPARE(TkMessageBox(QStringLiteral("Replace?"), MB_YESNO), IDCANCEL);
        QCOMPARE(boxes.failures().size(), 1);
        QVERIFY(boxes.failures().at(0).contains(QStringLiteral("Replace?")));
    }

    // Owner rule, first case: with no modal dialog running, the box is owned by the window given
    // to SetMessageBoxMainWindow.
    void ownerIsTheMainWindowWithoutModalDialog()
    {
        ScriptedMessageBoxPresenter boxes;
        QMainWindow main;
        main.show();
        SetMessageBoxMainWindow(&main);
        TkMessageBox(QStringLiteral("text"));
        QCOMPARE(boxes.requests().at(0).owner, &main);
    }

    void ownerIsTheActiveModalDialog()
    {
        ScriptedMessageBoxPresenter boxes;
        QMainWindow main;
        main.show();
        SetMessageBoxMainWindow(&main);
        QDialog dialog(&main);
        QWidget* ownerSeen = nullptr;
        // The callback runs while dialog.exec() is in its modal loop, so the box is raised on top
        // of a modal dialog. The owner is copied out before reject() ends the loop, because after
        // that the dialog is no longer modal.
        ActOnNextModal([&](QWidget* modal) {
            QCOMPARE(modal, &dialog);
            TkMessageBox(QStringLiteral("Please enter a password."), MB_OK | MB_ICONINFORMATION);
            ownerSeen = boxes.requests().at(0).owner;
            dialog.reject();
        });
        dialog.exec();
        QCOMPARE(ownerSeen, &dialog);
    }

    // Nothing is registered here, because cleanup cleared it. The shown QMainWindow is still found
    // and used as owner.
    void ownerFallsBackToAVisibleMainWindow()
    {
        ScriptedMessageBoxPresenter boxes;
        QMainWindow main;
        main.show();
        TkMessageBox(QStringLiteral("text"));
        QCOMPARE(boxes.requests().at(0).owner, &main);
    }

    void waitCursorIsLiftedWhileTheBoxIsUp()
    {
        ScriptedMessageBoxPresenter boxes;
        {
            // The guard pushes one override cursor layer. The presenter records the depth at the
            // moment of the box, and that depth must be 0.
            CWaitCursor wait;
            QCOMPARE(OverrideCursorDepth(), 1);
            TkMessageBox(QStringLiteral("Error-can't open file "));
            QCOMPARE(boxes.boxes().at(0).overrideCursorDepth, 0);
            // ... and back for the rest of the command.
            QCOMPARE(OverrideCursorDepth(), 1);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(NoOverrideCursor());
    }

    // A press of 0 means Escape. Escape answers IDOK on an OK-only box and IDCANCEL on the sets
    // that contain Cancel.
    void realBoxAnswers_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<int>("press");     // a QMessageBox::StandardButton, or 0 for Escape
        QTest::addColumn<int>("expected");
        QTest::newRow("OK") << MB_OK << int(QMessageBox::Ok) << IDOK;
        QTest::newRow("OK by Escape") << MB_OK << 0 << IDOK;
        QTest::newRow("OK Cancel: Cancel") << MB_OKCANCEL << int(QMessageBox::Cancel) << IDCANCEL;
        QTest::newRow("OK Cancel by Escape") << MB_OKCANCEL << 0 << IDCANCEL;
        QTest::newRow("Yes No: Yes") << MB_YESNO << int(QMessageBox::Yes) << IDYES;
        QTest::newRow("Yes No: No") << MB_YESNO << int(QMessageBox::No) << IDNO;
        QTest::newRow("Yes No Cancel: No") << MB_YESNOCANCEL << int(QMessageBox::No) << IDNO;
        QTest::newRow("Yes No Cancel by Escape") << MB_YESNOCANCEL << 0 << IDCANCEL;
        QTest::newRow("Retry Cancel: Retry") << MB_RETRYCANCEL << int(QMessageBox::Retry) << IDRETRY;
        QTest::newRow("Abort Retry Ignore: Ignore") << MB_ABORTRETRYIGNORE << int(QMessageBox::Ignore) << IDIGNORE;
    }
    void realBoxAnswers()
    {
        QFETCH(unsigned, type);
        QFETCH(int, press);
        QFETCH(int, expected);
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // No presenter is in scope, so the real QMessageBox comes up. The callback copies its
        // title and icon out while it is modal, then answers it.
        ActOnNextModalAs<QMessageBox>([&](QMessageBox* box) {
            QVERIFY(box);
            title = box->windowTitle();
            icon = box->icon();
            if (press == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(press))->click();
        });
        QCOMPARE(TkMessageBox(QStringLiteral("text"), type), expected);
        QCOMPARE(title, QStringLiteral("Tavrisk"));
        // This is the same four-set rule as iconRule. The exclamation flag must become
        // QMessageBox::Warning, and every other set shows no icon.
        const bool exclamation = type == MB_OK || type == MB_OKCANCEL || type == MB_YESNO || type == MB_YESNOCANCEL;
        QCOMPARE(icon, exclamation ? QMessageBox::Warning : QMessageBox::NoIcon);
    }

    void realBoxShowsTheNamedIcon_data()
    {
        QTest::addColumn<unsigned>("iconFlag");
        QTest::addColumn<int>("icon");
        QTest::newRow("stop") << MB_ICONSTOP << int(QMessageBox::Critical);
        QTest::newRow("information") << MB_ICONINFORMATION << int(QMessageBox::Information);
        QTest::newRow("question") << MB_ICONQUESTION << int(QMessageBox::Question);
    }
    void realBoxShowsTheNamedIcon()
    {
        QFETCH(unsigned, iconFlag);
        QFETCH(int, icon);
        // The value starts at -1 so that a callback that never ran fails the compare.
        int shown = -1;
        ActOnNextModalAs<QMessageBox>([&](QMessageBox* box) {
            shown = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(TkMessageBox(QStringLiteral("text"), MB_OK | iconFlag), IDOK);
        QCOMPARE(shown, icon);
    }

    // Names come from the disk or from a carrier: a box shows them as
    // written, markup and line breaks included.
    void realBoxShowsTextAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("picture name with markup")
            << QStringLiteral("Failed to load image file: '/tmp/bad<b>x.jpg'\nThe file may be in use by another application.");
        QTest::newRow("retrieved file name")
            << QStringLiteral("File successfully extracted to: /tmp/<i>notes</i> &amp;\n<br>.txt");
    }
    void realBoxShowsTextAsWritten()
    {
        QFETCH(QString, text);
        QLabel* label = nullptr;
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        int height = 0;
        ActOnNextModalAs<QMessageBox>([&](QMessageBox* box) {
            // The box's text label is looked up by its object name. The test then checks that the
            // text is set as plain text, so that <b>, <br> and &amp; appear literally instead of
            // being read as markup.
            label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            format = label->textFormat();
            shown = label->text();
            height = label->sizeHint().height();
            box->button(QMessageBox::Ok)->click();
        });
        // The answer is not checked here; only the label's contents matter.
        TkMessageBox(text, MB_OK);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, text);
        // Two lines tall: the line break shows as one.
        QVERIFY(height >= 2 * QFontMetrics(QApplication::font()).lineSpacing());
    }
};

QTEST_MAIN(TestFrameworkMessageBox)
#include "test_framework_message_box.moc"
