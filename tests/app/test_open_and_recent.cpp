// Opening images, the recent-file list and its persistence, the command line,
// the help page and the web site.

#include "app_test_support.h"

#include "app/child_frame.h"
#include "app/command_strings.h"
#include "app/doc_template.h"
#include "app/main_frame.h"
#include "app/recent_file_list.h"
#include "dialogs/dlg_about.h"
#include "document/tavrisk_doc.h"
#include "document/tavrisk_view.h"
#include "framework/command_actions.h"
#include "framework/command_ids.h"
#include "framework/settings.h"
#include "framework/testing/modal_helpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QSettings>
#include <QTest>

// init clears the saved recent list before each test. The five pictures are written once and
// shared by all tests.
class TestOpenAndRecent : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sameFileTwiceKeepsOneDocument();
    void cancelledOpenDoesNothing();
    void fiveFilesLeaveFourNewestFirstAcrossRestart();
    void recentEntryOpensAndMenuShowsShortNames();
    void commandLineFilesOpenAsWithOpen();
    void droppedPicturesOpenAsWithOpen();
    void helpAndWebSiteGoToTheDesktop();
    void helpAndWebSiteFailuresNameWhatIsMissing_data();
    void helpAndWebSiteFailuresNameWhatIsMissing();
    void missingFileStillOpensAndReportsOnce();
    void aboutShowsTheAboutBoxModally();
    void abbreviation_data();
    void abbreviation();

private:
    // Full path of pictureN.jpg in the shared files folder.
    QString picture(int number) const;

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
};

void TestOpenAndRecent::initTestCase()
{
    QVERIFY(m_settings.isValid() && m_files.isValid());
    UseTemporarySettings(m_settings);
    // Each picture gets its own size and hue; i = 5 gives 80 by 60 at hue 300.
    for (int i = 1; i <= 5; ++i)
        QVERIFY(WritePicture(picture(i), 16 * i, 12 * i, QColor::fromHsv(60 * i, 200, 200)));
}

void TestOpenAndRecent::init()
{
    // QtTest runs init before every test function and every data row, so each one starts with an
    // empty saved list.
    SaveRecentFileList({});
}

QString TestOpenAndRecent::picture(int number) const
{
    return m_files.filePath(QStringLiteral("picture%1.jpg").arg(number));
}

void TestOpenAndRecent::sameFileTwiceKeepsOneDocument()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    ui.answerOpenFile(picture(1));
    ui.answerOpenFile(picture(2));
    ui.answerOpenFile(picture(1));
    for (int i = 0; i < 3; ++i)
        QVERIFY(ChooseMenuItem(frame, ID_FILE_OPEN));
    TK_VERIFY_SCRIPT_DONE(ui);
    QCOMPARE(started.app().GetDocTemplate()->documents().size(), 2);
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 2);
    // The open one was brought forward.
    QCOMPARE(frame.MDIGetActive()->windowTitle(), QStringLiteral("picture1.jpg"));
    // The first open gives [p1] and the second [p2, p1]. The third only brings p1 forward, because
    // it is already open, so the list stays [p2, p1].
    QCOMPARE(started.app().GetRecentFileList().files(), (QStringList{picture(2), picture(1)}));
}

void TestOpenAndRecent::cancelledOpenDoesNothing()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    // An empty answer is what a cancelled dialog returns; it must create neither a document nor a
    // recent entry.
    ui.answerOpenFile(QString());
    QVERIFY(ChooseMenuItem(started.frame(), ID_FILE_OPEN));
    TK_VERIFY_SCRIPT_DONE(ui);
    QVERIFY(started.app().GetDocTemplate()->documents().isEmpty());
    QCOMPARE(started.app().GetRecentFileList().count(), 0);
}

void TestOpenAndRecent::fiveFilesLeaveFourNewestFirstAcrossRestart()
{
    // Only four entries are kept, newest first, so the fifth open pushes out picture 1.
    const QStringList expected{picture(5), picture(4), picture(3), picture(2)};
    {
        ScriptedDocumentUserInterface ui;
        StartedApp started(ui);
        for (int i = 1; i <= 5; ++i) {
            ui.answerOpenFile(picture(i));
            QVERIFY(ChooseMenuItem(started.frame(), ID_FILE_OPEN));
        }
        QCOMPARE(started.app().GetRecentFileList().files(), expected);
        // Written back only at shut-down.
        QCOMPARE(LoadRecentFileList(), QStringList());
        QVERIFY(ChooseMenuItem(started.frame(), ID_APP_EXIT));
        // The list is saved by ExitInstance, called here after the Exit command.
        started.app().ExitInstance();
        QCOMPARE(LoadRecentFileList(), expected);
    }
    {
        ScriptedDocumentUserInterface ui;
        StartedApp restarted(ui);
        QCOMPARE(restarted.app().GetRecentFileList().files(), expected);
        // The settings are read directly. The keys File1 to File4 hold the entries newest first,
        // and no File5 is written.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrganization(), SettingsApplication());
        QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(), picture(5));
        QCOMPARE(settings.value(QStringLiteral("Recent File List/File4")).toString(), picture(2));
        QVERIFY(!settings.contains(QStringLiteral("Recent File List/File5")));
    }
}

void TestOpenAndRecent::recentEntryOpensAndMenuShowsShortNames()
{
    // The saved order puts picture 3 first, so the menu shows it as &1.
    SaveRecentFileList({picture(3), picture(1)});
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    // With the files folder as current folder, AbbreviatePath shows bare names, as in the
    // abbreviation row "in the current folder". The change stays in effect for the rest of the
    // process.
    QDir::setCurrent(m_files.path());
    frame.binder().refresh();
    QStringList texts = MenuTexts(frame, IDR_MAINFRAME, QStringLiteral("&File"));
    QCOMPARE(texts, (QStringList{"&Open...\tCtrl+O", "-", "&1 picture3.jpg", "&2 picture1.jpg", "-", "&Close", "E&xit"}));

    // RecentFileCommand(1) is the second entry, "&2 picture1.jpg", so the argument counts from
    // zero.
    QVERIFY(ChooseMenuItem(frame, RecentFileCommand(1)));
    QCOMPARE(frame.MDIGetActive()->windowTitle(), QStringLiteral("picture1.jpg"));
    // The entry that was opened moves to the front.
    QCOMPARE(started.app().GetRecentFileList().files(), (QStringList{picture(1), picture(3)}));
    QVERIFY(ui.messages().isEmpty());
}

void TestOpenAndRecent::commandLineFilesOpenAsWithOpen()
{
    ScriptedDocumentUserInterface ui;
    // The app is built directly rather than through StartedApp, so InitInstance can be given
    // command-line paths. It is ended by hand at the end of the test.
    CTavriskApp app(ui);
    // The repeated picture 1 checks that duplicate arguments behave like a second Open.
    QVERIFY(app.InitInstance({picture(1), picture(2), picture(1)}));
    CMainFrame& frame = *app.GetMainFrame();
    QCOMPARE(app.GetDocTemplate()->documents().size(), 2);
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 2);
    // The one already open was brought forward, as Open does.
    QCOMPARE(frame.MDIGetActive()->windowTitle(), QStringLiteral("picture1.jpg"));
    QCOMPARE(frame.currentMenuId(), 129);
    QCOMPARE(app.GetRecentFileList().files(), (QStringList{picture(2), picture(1)}));
    QVERIFY(frame.isVisible());
    app.ExitInstance();
    SettleEvents();
}

namespace {
// Writes a small text file and returns false if opening or writing fails.
bool WriteNotes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("not a picture\n") > 0;
}

// Delivers a drag and drop of data at pos (main window coordinates) the way
// Qt does: to the widget under pos that takes drops, or its nearest ancestor
// that does. Returns whether the drag was taken; the drop follows only then.
bool DragAndDrop(CMainFrame& frame, const QPoint& pos, QMimeData& data)
{
    // childAt gives null where no child covers pos, and the loop then leaves target null.
    QWidget* target = frame.childAt(pos);
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    if (!target)
        target = frame.acceptDrops() ? &frame : nullptr;
    if (!target)
        return false;
    // The drag events need coordinates local to the widget that receives them.
    const QPointF local = target->mapFrom(&frame, pos);
    QDragEnterEvent enter(local.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter event means no drop is delivered.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}
} // namespace

void TestOpenAndRecent::droppedPicturesOpenAsWithOpen()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    // Geometry and childAt are only meaningful once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The upper-case extension is expected to open, so extension matching must ignore case.
    const QString upperCase = m_files.filePath(QStringLiteral("CAMERA.JPG"));
    QVERIFY(WritePicture(upperCase, 8, 8, Qt::red));
    const QString text = m_files.filePath(QStringLiteral("notes.txt"));
    QVERIFY(WriteNotes(text));

    // No picture among them (a missing one is none): the drag is refused.
    QMimeData none;
    none.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(m_files.filePath(QStringLiteral("gone.jpg")))});
    // The missing gone.jpg counts as no picture, so this drag is refused along with the text file.
    QVERIFY(!DragAndDrop(frame, frame.mdiArea()->geometry().center(), none));
    QVERIFY(started.app().GetDocTemplate()->documents().isEmpty());

    // The pictures among folders, other files and remote addresses open.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(picture(1)), QUrl::fromLocalFile(text), QUrl::fromLocalFile(m_files.path()),
                  QUrl(QStringLiteral("https://example.org/remote.jpg")), QUrl::fromLocalFile(upperCase)});

    // Dropped onto the empty client area, where the image windows live.
    QVERIFY(DragAndDrop(frame, frame.mdiArea()->geometry().center(), data));
    QCOMPARE(started.app().GetDocTemplate()->documents().size(), 2);
    // The two pictures open in list order, so CAMERA.JPG, opened last, heads the recent list.
    QCOMPARE(started.app().GetRecentFileList().files(), (QStringList{upperCase, picture(1)}));

    // Onto an image window: the picture already open comes forward.
    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(picture(1))});
    // The same point is now covered by an image window, so this drop goes to that window or an
    // ancestor that accepts drops.
    QVERIFY(DragAndDrop(frame, frame.mdiArea()->geometry().center(), again));
    QCOMPARE(started.app().GetDocTemplate()->documents().size(), 2);
    QCOMPARE(frame.MDIGetActive()->windowTitle(), QStringLiteral("picture1.jpg"));
    QVERIFY(ui.messages().isEmpty());
}

void TestOpenAndRecent::helpAndWebSiteGoToTheDesktop()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    QVERIFY(ChooseMenuItem(started.frame(), ID_HELP_CONTENT));
    QVERIFY(ChooseMenuItem(started.frame(), ID_GO_TO_WEB_SITE));
    // OpenUrl calls are recorded in order: the help page first, then the web site.
    const QList<UiCall> urls = ui.calls(UiCallKind::OpenUrl);
    QCOMPARE(urls.size(), 2);
    // The help page is TKHelp.htm beside the executable, given as a local file URL.
    QCOMPARE(urls[0].text,
             QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/TKHelp.htm")).toString());
    QCOMPARE(urls[1].text, QStringLiteral("http://www.orvane.example.com/"));
    QVERIFY(ui.calls(UiCallKind::MessageBox).isEmpty());
}

void TestOpenAndRecent::helpAndWebSiteFailuresNameWhatIsMissing_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("reason");
    // The failure kind is stored in an int column and cast back before use.
    QTest::newRow("no browser") << int(OpenUrlFailure::NoProgram) << "No web browser is set up on this desktop.";
    QTest::newRow("page missing") << int(OpenUrlFailure::FileMissing) << "The file does not exist.";
    QTest::newRow("browser failed") << int(OpenUrlFailure::ProgramFailed) << "The web browser reported a failure.";
}

void TestOpenAndRecent::helpAndWebSiteFailuresNameWhatIsMissing()
{
    QFETCH(int, failure);
    QFETCH(QString, reason);
    ScriptedDocumentUserInterface ui;
    // The failure is set before the app starts, so both commands meet it.
    ui.setOpenUrlFailure(OpenUrlFailure(failure));
    StartedApp started(ui);
    QVERIFY(ChooseMenuItem(started.frame(), ID_HELP_CONTENT));
    QVERIFY(ChooseMenuItem(started.frame(), ID_GO_TO_WEB_SITE));
    const QString page = QCoreApplication::applicationDirPath() + QStringLiteral("/TKHelp.htm");
    // Each message is three lines: what failed, the target, and the reason; each command reports
    // once.
    QCOMPARE(ui.messages(),
             (QStringList{QStringLiteral("Unable to open the help page:\n") + page + QLatin1Char('\n') + reason,
                          QStringLiteral("Unable to open the web site:\nhttp://www.orvane.example.com/\n") + reason}));
}

void TestOpenAndRecent::missingFileStillOpensAndReportsOnce()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    const QString missing = m_files.filePath(QStringLiteral("gone.jpg"));
    // Opening a missing file still succeeds and creates a window; the failure only shows when the
    // picture is decoded.
    QVERIFY(started.app().OpenDocumentFile(missing));
    QCOMPARE(started.frame().MDIGetActive()->windowTitle(), QStringLiteral("gone.jpg"));
    CTavriskView* view = started.frame().MDIGetActive()->GetActiveView();
    // The message and the end of decoding arrive later, so QTRY_VERIFY polls for each until its
    // timeout.
    view->repaint();
    QTRY_VERIFY(!ui.messages().isEmpty());  // once its decode has failed
    QTRY_VERIFY(!view->GetDocument()->IsPictureDecoding());
    // Events settle after decoding ends, so a second message would be in the list before the
    // single-message check.
    SettleEvents();
    QCOMPARE(ui.messages(), QStringList{CTavriskView::LoadFailureMessage(missing)});
    // A file that failed to load still goes to the front of the recent list.
    QCOMPARE(started.app().GetRecentFileList().files().value(0), missing);
}

void TestOpenAndRecent::aboutShowsTheAboutBoxModally()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    QString shown;
    // The handler is armed before the command, because the modal dialog blocks until it closes.
    // Escape closes it, so ChooseMenuItem can return.
    ActOnNextModal([&shown](QWidget* modal) {
        if (auto* about = qobject_cast<CAboutDlg*>(modal))
            shown = about->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QVERIFY(ChooseMenuItem(started.frame(), ID_APP_ABOUT));
    // shown is set only when the modal was a CAboutDlg with a title.
    QVERIFY(!shown.isEmpty());
    QVERIFY(ui.messages().isEmpty());
}

void TestOpenAndRecent::abbreviation_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("shown");
    const QString longName = QStringLiteral("a-very-long-holiday-picture-name.jpg");  // 36
    // This 21-character path is under the limit and comes back unchanged.
    QTest::newRow("fits") << "/home/ann/p/photo.jpg" << "/tmp" << "/home/ann/p/photo.jpg";
    // Exactly 30 characters is kept whole, so the limit is inclusive.
    QTest::newRow("exactly 30") << "/home/ann/pictures/a123456.jpg" << "/tmp" << "/home/ann/pictures/a123456.jpg";
    QTest::newRow("in the current folder") << "/home/ann/pictures/2023/photo.jpg" << "/home/ann/pictures/2023"
                                           << "photo.jpg";
    // Kept whole it is 45 characters. Keeping the holiday folder too would give 32, so only 2023
    // stays after "/home/...".
    QTest::newRow("middle folders left out") << "/home/someone/Pictures/holiday/2023/photo.jpg" << "/"
                                             << "/home/.../2023/photo.jpg";
    // Adding Pictures would make 32 characters, so only x and y are kept, for 23.
    QTest::newRow("as many last folders as fit") << "/home/someone/Pictures/x/y/photo.jpg" << "/"
                                                 << "/home/.../x/y/photo.jpg";
    // "/home/.../" plus the 24-character name is 34, so only the name is returned.
    QTest::newRow("name too long for the anchor") << "/home/someone/Pictures/a-long-picture-name1.jpg" << "/"
                                                  << "a-long-picture-name1.jpg";
    // The 36-character name alone is still returned, which the check in abbreviation allows.
    QTest::newRow("name alone longer than 30") << "/data/" + longName << "/" << longName;
    // The full path is 32 characters. With its only folder left out, the root anchors
    // "/.../x.jpg".
    QTest::newRow("one long folder") << "/a-folder-with-a-long-name/x.jpg" << "/" << "/.../x.jpg";
}

void TestOpenAndRecent::abbreviation()
{
    QFETCH(QString, path);
    QFETCH(QString, current);
    QFETCH(QString, shown);
    const QString result = AbbreviatePath(path, 30, current);
    QCOMPARE(result, shown);
    // The rule for every row: the result fits in 30 characters or is just the file name.
    QVERIFY(result.size() <= 30 || result == QFileInfo(path).fileName());
}

QTEST_MAIN(TestOpenAndRecent)
#include "test_open_and_recent.moc"
