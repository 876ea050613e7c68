// From the menus to the carrier file and back: a real JPEG opened through the
// file dialog, a text and a file hidden in it, the file retrieved into a
// folder, both blocks removed again, every dialog answered by script.

#include "app_test_support.h"

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "document/tavrisk_view.h"
#include "framework/command_ids.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void hideRetrieveRemoveThroughTheMenus();
};

void TestEndToEnd::hideRetrieveRemoveThroughTheMenus()
{
    QTemporaryDir settings;
    QTemporaryDir files;
    QVERIFY(settings.isValid() && files.isValid());
    UseTemporarySettings(settings);
    const QString photo = files.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(WritePicture(photo, 120, 90, Qt::darkGreen));
    const QByteArray original = ReadAll(photo);
    const QString secret = files.filePath(QStringLiteral("secret.txt"));
    {
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the file's own bytes\n");
    }
    const QString outFolder = files.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outFolder));

    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    ui.answerOpenFile(photo);
    QVERIFY(ChooseMenuItem(frame, ID_FILE_OPEN));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Orvane Tavrisk - Data Zuvuvoru - photo.jpg"));

    // Hide a text, then a file on top of it.
    ui.answerHideDataText(QStringLiteral("meet at noon"), QStringLiteral("pass1234"));
    QVERIFY(ChooseMenuItem(frame, ID_HIDE_DATA));
    const qsizetype withText = ReadAll(photo).size();
    QVERIFY(withText > original.size());
    ui.answerHideDataFile(secret, QStringLiteral("other99"));
    QVERIFY(ChooseMenuItem(frame, ID_HIDE_DATA));
    QVERIFY(ReadAll(photo).size() > withText);
    QVERIFY(ReadAll(photo).startsWith(original));

    // The picture still shows, blocks and all (decoded afresh, off the UI
    // thread, since the file changed).
    CTavriskView* view = frame.MDIGetActive()->GetActiveView();
    view->repaint();
    QTRY_COMPARE(view->lastDrawnSize(), QSize(120, 90));

    // Retrieve: the newest block is the file; it lands in the chosen folder.
    ui.answerPassword(QStringLiteral("other99"));
    ui.answerFolder(outFolder);
    QVERIFY(ChooseMenuItem(frame, ID_RETRIEVE_DATA));
    QCOMPARE(ReadAll(outFolder + QStringLiteral("/secret.txt")), QByteArray("the file's own bytes\n"));

    // Remove it: the text is the newest again.
    ui.answerPassword(QStringLiteral("other99"));
    QVERIFY(ChooseMenuItem(frame, ID_REMOVE_DATA));
    QCOMPARE(ReadAll(photo).size(), withText);
    ui.answerPassword(QStringLiteral("pass1234"));
    ui.cancelHideData();
    QVERIFY(ChooseMenuItem(frame, ID_RETRIEVE_DATA));
    const QList<HideDataRequest> shown = ui.hideDataRequests();
    QCOMPARE(shown.last().text, QStringLiteral("meet at noon"));
    QVERIFY(shown.last().hasHiddenData);

    // And remove the text: the file is the picture it was.
    ui.answerPassword(QStringLiteral("pass1234"));
    QVERIFY(ChooseMenuItem(frame, ID_REMOVE_DATA));
    QCOMPARE(ReadAll(photo), original);
    TK_VERIFY_SCRIPT_DONE(ui);
    // Every box was an outcome report, none a question.
    for (const UiCall& box : ui.calls(UiCallKind::MessageBox))
        QCOMPARE(box.buttons, 0u);
}

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
