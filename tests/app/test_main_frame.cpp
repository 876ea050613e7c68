// The main window: start-up state, the two menus and their switching, the
// toolbar and status bar, captions of main and child windows, the Window menu.

#include "app_test_support.h"

#include "app/child_frame.h"
#include "app/command_strings.h"
#include "app/doc_template.h"
#include "app/main_frame.h"
#include "app/main_status_bar.h"
#include "app/main_toolbar.h"
#include "app/window_menu.h"
#include "document/tavrisk_doc.h"
#include "framework/command_actions.h"
#include "framework/command_ids.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

// Each test builds its own StartedApp around a fresh ScriptedDocumentUserInterface, so windows,
// documents and scripted answers never carry from one test to the next. The temporary settings
// folder and the picture written in initTestCase are what the tests share.
class TestMainFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsEmptyWithMenu128();
    void commandStatesWithoutImage_data();
    void commandStatesWithoutImage();
    void menuItems_data();
    void menuItems();
    void toolbarLayoutTipsAndPrompts();
    void statusPaneFollowsPrompts();
    void lockIndicatorsBlankWhereUnknown();
    void openImageSetsCaptionsAndMenu129();
    void newWindowNumbersCaptions();
    void maximisedChildShowsInBrackets();
    void windowMenuListsChildrenWithActiveChecked();
    void closeReturnsToMenu128();
    void viewMenuTogglesBars();
    void fileNewNumbersEmptyDocuments();
    void exitClosesEverythingWithoutAsking();

private:
    // Handed to UseTemporarySettings once in initTestCase. It lives as long as the test object, so
    // every test function sees the same settings folder.
    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    // Full path of the 64 by 48 picture. Its file name, photo.jpg, is what every caption check
    // below expects, so renaming it means changing those strings too.
    QString m_photo;
};

void TestMainFrame::initTestCase()
{
    // Both folders are checked first, because an invalid QTemporaryDir would give paths that point
    // nowhere and the later failures would be harder to read.
    QVERIFY(m_settings.isValid() && m_files.isValid());
    UseTemporarySettings(m_settings);
    m_photo = m_files.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(WritePicture(m_photo, 64, 48, Qt::darkCyan));
}

void TestMainFrame::startsEmptyWithMenu128()
{
    // The scripted interface is declared before started, so it is destroyed after the app it was
    // handed to.
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    QVERIFY(frame.isVisible());
    // With no child window open, the main menu is the one shown.
    QCOMPARE(frame.currentMenuId(), IDR_MAINFRAME);
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions())
        titles.append(action->text());
    // Only three popups appear; Hide-Retrieve and Window belong to the document menu and must not
    // show before an image is open.
    QCOMPARE(titles, (QStringList{"&File", "&View", "&Help"}));
    // With no child the caption is the bare title. Later tests expect " - " plus the active
    // child's caption appended to it.
    QCOMPARE(frame.windowTitle(), QStringLiteral("Orvane Tavrisk - Data Zuvuvoru"));
    QVERIFY(frame.mdiArea()->subWindowList().isEmpty());
    QVERIFY(frame.toolBar()->isVisible());
    QCOMPARE(frame.toolBarArea(frame.toolBar()), Qt::TopToolBarArea);
    QVERIFY(frame.statusBarPanes()->isVisible());
    // Pane 0 is the message pane, and "Ready" is its idle text, which statusPaneFollowsPrompts
    // expects to come back after each prompt.
    QCOMPARE(frame.statusBarPanes()->paneText(0), QStringLiteral("Ready"));
    // Start-up must not route any message through the scripted interface.
    QVERIFY(ui.messages().isEmpty());
}

// Each row gives a command id and whether every action bound to it must be enabled while no image
// is open. Commands that need an image are off, and so is the first recent-file slot while the
// list is empty.
void TestMainFrame::commandStatesWithoutImage_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("open") << ID_FILE_OPEN << true;
    QTest::newRow("hide") << ID_HIDE_DATA << false;
    QTest::newRow("retrieve") << ID_RETRIEVE_DATA << false;
    QTest::newRow("remove") << ID_REMOVE_DATA << false;
    QTest::newRow("help") << ID_HELP_CONTENT << true;
    QTest::newRow("web site") << ID_GO_TO_WEB_SITE << true;
    QTest::newRow("about") << ID_APP_ABOUT << true;
    QTest::newRow("close") << ID_FILE_CLOSE << false;
    QTest::newRow("exit") << ID_APP_EXIT << true;
    QTest::newRow("recent file, list empty") << ID_FILE_MRU_FILE1 << false;
    // These last three ids appear in none of the menus listed in menuItems_data, yet their rows
    // still require a bound action. fileNewNumbersEmptyDocuments finds that action by its Ctrl+N
    // shortcut.
    QTest::newRow("new (Ctrl+N)") << ID_FILE_NEW << true;
    QTest::newRow("save (Ctrl+S)") << ID_FILE_SAVE << false;
    QTest::newRow("copy (Ctrl+C)") << ID_EDIT_COPY << false;
}

void TestMainFrame::commandStatesWithoutImage()
{
    QFETCH(int, id);
    QFETCH(bool, enabled);
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    const QList<QAction*> actions = started.frame().binder().actions(id);
    // An empty list fails here, so a command with no bound action cannot pass by checking nothing.
    QVERIFY(!actions.isEmpty());
    // One id may be bound to several actions, such as a menu item and a toolbar button; all of
    // them must agree.
    for (QAction* action : actions)
        QCOMPARE(action->isEnabled(), enabled);
}

// Rows hold the menu id, the popup title and the expected item texts in order. Both menus are read
// while no document is open, so both must exist from start-up.
void TestMainFrame::menuItems_data()
{
    QTest::addColumn<int>("menuId");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QStringList>("items");
    // Shared so the two Help rows cannot drift apart. The 129 Help list differs from the 128 one
    // only by the extra "-" entry before this item.
    const QString web = QStringLiteral("&Go to orvane.example.com site");
    QTest::newRow("128 File") << 128 << "&File"
                              << QStringList{"&Open...\tCtrl+O", "-", "Recent File", "-", "&Close", "E&xit"};
    QTest::newRow("128 View") << 128 << "&View" << QStringList{"&Toolbar", "&Status Bar"};
    QTest::newRow("128 Help") << 128 << "&Help" << QStringList{"&Open Help Content", web, "-", "&About Tavrisk"};
    QTest::newRow("129 Hide-Retrieve")
        << 129 << "&Hide-Retrieve" << QStringList{"Hide &Data In Image", "Retrieve Hidden Data", "-", "Remove Hidden Data"};
    QTest::newRow("129 Window") << 129 << "&Window"
                                << QStringList{"&New Window", "&Cascade", "&Tile", "&Arrange Icons"};
    QTest::newRow("129 Help") << 129 << "&Help"
                              << QStringList{"&Open Help Content", "-", web, "-", "&About Tavrisk"};
}

void TestMainFrame::menuItems()
{
    QFETCH(int, menuId);
    QFETCH(QString, popup);
    QFETCH(QStringList, items);
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    // The texts are read after binder().refresh(), the same order the recent-file test uses before
    // reading the File menu.
    started.frame().binder().refresh();
    QCOMPARE(MenuTexts(started.frame(), menuId, popup), items);
}

void TestMainFrame::toolbarLayoutTipsAndPrompts()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainToolBar* bar = started.frame().toolBar();
    QVERIFY(bar->isMovable() && bar->isFloatable());
    QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
    // The buttons checked below are 72 by 42, which is 7 pixels larger than this 65 by 35 icon
    // size in each direction.
    QCOMPARE(bar->iconSize(), QSize(65, 35));

    struct Expected { int id; const char* tip; const char* prompt; };
    // Entries follow the toolbar's order: Open, separator, Hide, Retrieve, Remove, separator,
    // Help, which makes 7 actions. An id of 0 marks a separator. An empty prompt means no status
    // tip, which statusPaneFollowsPrompts relies on for Help to blank the pane.
    const Expected expected[] = {{ID_FILE_OPEN, "Open", "Open an existing document"}, {0, "", ""},
                                 {ID_HIDE_DATA, "", "Hide Data In Image"},        {ID_RETRIEVE_DATA, "", ""},
                                 {ID_REMOVE_DATA, "", ""},                         {0, "", ""},
                                 {ID_HELP_CONTENT, "", ""}};
    const QList<QAction*> actions = bar->actions();
    // The counts are compared first, so the loop's expected[i] never reads past the array.
    QCOMPARE(actions.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Expected& e = expected[i];
        if (e.id == 0) {
            QVERIFY(actions[i]->isSeparator());
            continue;
        }
        QCOMPARE(started.frame().binder().commandId(actions[i]), e.id);
        // The tip is looked up by command id through CommandTip, not read from the button.
        QCOMPARE(CommandTip(e.id), QString::fromLatin1(e.tip));
        QCOMPARE(actions[i]->statusTip(), QString::fromLatin1(e.prompt));
        // qobject_cast yields null when the widget is not a QToolButton, and the next line then
        // fails.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actions[i]));
        QVERIFY(button);
        QCOMPARE(button->size(), QSize(72, 42));
        QVERIFY(button->autoRaise());
        QVERIFY(!button->icon().isNull());
    }
}

void TestMainFrame::statusPaneFollowsPrompts()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    CTavriskStatusBar* status = frame.statusBarPanes();
    CMainToolBar* bar = frame.toolBar();

    // A toolbar button with a prompt shows it; one without blanks the pane.
    auto button = [&](int id) -> QWidget* {
        for (QAction* action : bar->actions())
            if (frame.binder().commandId(action) == id)
                return bar->widgetForAction(action);
        return nullptr;
    };
    QWidget* open = button(ID_FILE_OPEN);
    QWidget* help = button(ID_HELP_CONTENT);
    QVERIFY(open && help);
    // Enter and Leave are sent straight to the buttons, so the test needs no real pointer on the
    // offscreen platform.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(open, &enter);
    QCOMPARE(status->paneText(0), QStringLiteral("Open an existing document"));
    QCoreApplication::sendEvent(open, &leave);
    QCOMPARE(status->paneText(0), QStringLiteral("Ready"));
    QCoreApplication::sendEvent(help, &enter);
    // Help has no prompt, so hovering it empties the pane instead of showing "Ready".
    QCOMPARE(status->paneText(0), QString());
    QCoreApplication::sendEvent(help, &leave);

    // A menu item under the pointer, then the menu closing.
    QMenu* view = frame.popup(IDR_MAINFRAME, QStringLiteral("&View"));
    // The hovered signal is emitted by hand with the bound View menu item; the popup itself is
    // never opened.
    emit view->hovered(CurrentMenuItem(frame, ID_VIEW_STATUS_BAR));
    QCOMPARE(status->paneText(0), QStringLiteral("Show or hide the status bar"));
    // The closing menu puts the idle text back.
    emit view->aboutToHide();
    QCOMPARE(status->paneText(0), QStringLiteral("Ready"));
}

void TestMainFrame::lockIndicatorsBlankWhereUnknown()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CTavriskStatusBar* status = started.frame().statusBarPanes();
    // The offscreen platform reports no lock keys.
    for (int pane = 1; pane <= 3; ++pane)
        QCOMPARE(status->paneText(pane), QString());
    // Where it does, each pane shows its name while the key is on.
    status->SetLockKeyState(LockKeyState{true, false, true});
    QCOMPARE(status->paneText(1), QStringLiteral("CAP"));
    QCOMPARE(status->paneText(2), QString());
    QCOMPARE(status->paneText(3), QStringLiteral("SCRL"));
    status->SetLockKeyState(LockKeyState{false, true, false});
    QCOMPARE(status->paneText(1), QString());
    QCOMPARE(status->paneText(2), QStringLiteral("NUM"));
}

void TestMainFrame::openImageSetsCaptionsAndMenu129()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    // The answer is set before the command, because Open asks the scripted interface for a file
    // while it runs.
    ui.answerOpenFile(m_photo);
    QVERIFY(ChooseMenuItem(frame, ID_FILE_OPEN));
    TK_VERIFY_SCRIPT_DONE(ui);

    // Exactly the three filters, JPEG first.
    const UiCall call = ui.calls(UiCallKind::OpenFile).value(0);
    // The filters are joined with ";;", the separator Qt file dialogs use.
    const QStringList filters = call.filter.split(QStringLiteral(";;"));
    QCOMPARE(filters.size(), 3);
    QVERIFY(filters[0].startsWith(QStringLiteral("JPEG Files")));
    QVERIFY(filters[1].startsWith(QStringLiteral("Gif Files")));
    QVERIFY(filters[2].startsWith(QStringLiteral("BMP Files")));

    CChildFrame* child = frame.MDIGetActive();
    QVERIFY(child);
    QCOMPARE(child->windowTitle(), QStringLiteral("photo.jpg"));
    // The main caption is the title, then " - ", then the active child's caption.
    QCOMPARE(frame.windowTitle(), QStringLiteral("Orvane Tavrisk - Data Zuvuvoru - photo.jpg"));
    QCOMPARE(frame.currentMenuId(), IDR_TAVRISKTYPE);
    // These are the commands that commandStatesWithoutImage expects disabled; one open image turns
    // them all on. QVERIFY2 names the id that failed.
    for (const int id : {ID_HIDE_DATA, ID_RETRIEVE_DATA, ID_REMOVE_DATA, ID_FILE_CLOSE})
        for (QAction* action : frame.binder().actions(id))
            QVERIFY2(action->isEnabled(), qPrintable(QString::number(id)));
    // The document keeps the full path, while the child caption shows only the file name.
    QCOMPARE(child->GetActiveDocument()->m_strImagePath, m_photo);
}

void TestMainFrame::newWindowNumbersCaptions()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    // Opening through the app skips the file dialog, so no scripted answer is needed.
    QVERIFY(started.app().OpenDocumentFile(m_photo));
    CChildFrame* first = frame.MDIGetActive();
    QVERIFY(ChooseMenuItem(frame, ID_WINDOW_NEW));
    CChildFrame* second = frame.MDIGetActive();
    QVERIFY(second && second != first);
    // Once the document has two windows, each caption gets a ":n" suffix, and the first window is
    // renumbered to ":1".
    QCOMPARE(first->windowTitle(), QStringLiteral("photo.jpg:1"));
    QCOMPARE(second->windowTitle(), QStringLiteral("photo.jpg:2"));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Orvane Tavrisk - Data Zuvuvoru - photo.jpg:2"));
    // A new window adds a view of the same document, not a second document.
    QCOMPARE(started.app().GetDocTemplate()->documents().size(), 1);

    // The main caption follows whichever child becomes active.
    frame.mdiArea()->setActiveSubWindow(first);
    QCOMPARE(frame.windowTitle(), QStringLiteral("Orvane Tavrisk - Data Zuvuvoru - photo.jpg:1"));

    // One window closed: the other is the document's only one again.
    second->close();
    // Closing is allowed to finish before the check. With one window left, the caption loses its
    // ":1".
    SettleEvents();
    QCOMPARE(first->windowTitle(), QStringLiteral("photo.jpg"));
    QCOMPARE(started.app().GetDocTemplate()->documents().size(), 1);
}

void TestMainFrame::maximisedChildShowsInBrackets()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    QVERIFY(started.app().OpenDocumentFile(m_photo));
    CChildFrame* child = frame.MDIGetActive();
    child->showMaximized();
    // The window state change is settled before the caption is read; the brackets appear only
    // while the child is maximised.
    SettleEvents();
    QCOMPARE(frame.windowTitle(), QStringLiteral("Orvane Tavrisk - Data Zuvuvoru - [photo.jpg]"));
    child->showNormal();
    SettleEvents();
    QCOMPARE(frame.windowTitle(), QStringLiteral("Orvane Tavrisk - Data Zuvuvoru - photo.jpg"));
}

void TestMainFrame::windowMenuListsChildrenWithActiveChecked()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    // The '&' in this name must come out doubled in the menu text, so it shows literally instead
    // of marking a mnemonic key.
    const QString other = m_files.filePath(QStringLiteral("b&w.bmp"));
    QVERIFY(WritePicture(other, 8, 8, Qt::gray));
    QVERIFY(started.app().OpenDocumentFile(m_photo));
    QVERIFY(started.app().OpenDocumentFile(other));

    // Rebuild runs before entries() is read, so the list covers both open windows. They are
    // numbered from 1 in the order opened.
    frame.windowList()->Rebuild();
    const QList<QAction*> entries = frame.windowList()->entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0]->text(), QStringLiteral("&1 photo.jpg"));
    QCOMPARE(entries[1]->text(), QStringLiteral("&2 b&&w.bmp"));
    QVERIFY(!entries[0]->isChecked());
    // The last picture opened is the active window, and only its entry is checked.
    QVERIFY(entries[1]->isChecked());

    // Triggering an entry activates that window.
    entries[0]->trigger();
    QCOMPARE(frame.MDIGetActive()->windowTitle(), QStringLiteral("photo.jpg"));
}

void TestMainFrame::closeReturnsToMenu128()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    QVERIFY(started.app().OpenDocumentFile(m_photo));
    // The second window makes Close prove that it closes every window of the document, not only
    // the active one.
    QVERIFY(ChooseMenuItem(frame, ID_WINDOW_NEW));
    QCOMPARE(frame.currentMenuId(), IDR_TAVRISKTYPE);

    // "&Close" closes the document with all of its windows.
    QVERIFY(ChooseMenuItem(frame, ID_FILE_CLOSE));
    SettleEvents();
    QVERIFY(frame.mdiArea()->subWindowList().isEmpty());
    QVERIFY(started.app().GetDocTemplate()->documents().isEmpty());
    // With the last child gone, the main menu and the bare caption return, and Hide is disabled
    // again.
    QCOMPARE(frame.currentMenuId(), IDR_MAINFRAME);
    QCOMPARE(frame.windowTitle(), QStringLiteral("Orvane Tavrisk - Data Zuvuvoru"));
    for (QAction* action : frame.binder().actions(ID_HIDE_DATA))
        QVERIFY(!action->isEnabled());
}

void TestMainFrame::viewMenuTogglesBars()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    // The menu item toggles the toolbar, and its check mark follows the bar's visibility.
    QVERIFY(ChooseMenuItem(frame, ID_VIEW_TOOLBAR));
    QVERIFY(!frame.toolBar()->isVisible());
    QVERIFY(!CurrentMenuItem(frame, ID_VIEW_TOOLBAR)->isChecked());
    QVERIFY(ChooseMenuItem(frame, ID_VIEW_TOOLBAR));
    QVERIFY(frame.toolBar()->isVisible());
    QVERIFY(CurrentMenuItem(frame, ID_VIEW_TOOLBAR)->isChecked());
    // When shown again, the toolbar is back in the top area.
    QCOMPARE(frame.toolBarArea(frame.toolBar()), Qt::TopToolBarArea);

    QVERIFY(ChooseMenuItem(frame, ID_VIEW_STATUS_BAR));
    QVERIFY(!frame.statusBarPanes()->isVisible());
    QVERIFY(!CurrentMenuItem(frame, ID_VIEW_STATUS_BAR)->isChecked());
}

void TestMainFrame::fileNewNumbersEmptyDocuments()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    QAction* ctrlN = nullptr;
    // ID_FILE_NEW may have several bound actions; the one with Ctrl+N is kept, and if more than
    // one has it, the last one wins.
    for (QAction* action : frame.binder().actions(ID_FILE_NEW))
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_N))
            ctrlN = action;
    QVERIFY(ctrlN);
    ctrlN->trigger();
    // Empty documents are named Tavrisk plus a counter starting at 1, so the second one is
    // Tavrisk2.
    QCOMPARE(frame.MDIGetActive()->windowTitle(), QStringLiteral("Tavrisk1"));
    frame.binder().refresh();
    ctrlN->trigger();
    QCOMPARE(frame.MDIGetActive()->windowTitle(), QStringLiteral("Tavrisk2"));
    // A new document has no image path.
    QCOMPARE(frame.MDIGetActive()->GetActiveDocument()->m_strImagePath, QString());
    QCOMPARE(started.app().GetDocTemplate()->documents().size(), 2);
    QVERIFY(ui.messages().isEmpty());
}

void TestMainFrame::exitClosesEverythingWithoutAsking()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    QVERIFY(started.app().OpenDocumentFile(m_photo));
    QVERIFY(ChooseMenuItem(frame, ID_WINDOW_NEW));
    // OnFileNew adds an untitled document, giving three windows: two on the photo and one empty.
    started.app().OnFileNew();
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 3);

    // Exit must close every window and document, including the untitled one, without a message
    // box. The script must also be fully used up.
    QVERIFY(ChooseMenuItem(frame, ID_APP_EXIT));
    SettleEvents();
    QVERIFY(!frame.isVisible());
    QVERIFY(frame.mdiArea()->subWindowList().isEmpty());
    QVERIFY(started.app().GetDocTemplate()->documents().isEmpty());
    QVERIFY(ui.calls(UiCallKind::MessageBox).isEmpty());
    TK_VERIFY_SCRIPT_DONE(ui);
}

QTEST_MAIN(TestMainFrame)
#include "test_main_frame.moc"
