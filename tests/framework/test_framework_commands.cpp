// Command maps, routing along the chain, the enabling rule and the binding of
// QActions to command numbers.

#include "framework/command_actions.h"
#include "framework/command_ids.h"
#include "framework/command_router.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every target writes its name into one shared log when a handler runs.
class LoggingTarget : public CCmdTarget {
public:
    // The target keeps a reference to the log rather than a copy, so the list must outlive it; the
    // fixture declares log above the four targets for that reason.
    LoggingTarget(QString name, QStringList& log) : m_name(std::move(name)), m_log(log) {}
protected:
    // Entries take the form "name:what", for example "doc:close", and the tests compare these
    // strings whole.
    void note(const QString& what) { m_log.append(m_name + QLatin1Char(':') + what); }
    QString m_name;
    QStringList& m_log;
};

class View : public LoggingTarget {
public:
    using LoggingTarget::LoggingTarget;
    const CommandMap& GetCommandMap() const override
    {
        // The map is a function-local static, so it is built once on the first call and then
        // shared by every View object.
        static const CommandMap map = CommandMap().on(ID_EDIT_COPY, &View::OnEditCopy);
        return map;
    }
    void OnEditCopy() { note(QStringLiteral("copy")); }
};

class DocumentBase : public LoggingTarget {
public:
    using LoggingTarget::LoggingTarget;
    const CommandMap& GetCommandMap() const override
    {
        static const CommandMap map = CommandMap().on(ID_FILE_CLOSE, &DocumentBase::OnFileClose);
        return map;
    }
    void OnFileClose() { note(QStringLiteral("close")); }
};

class Document : public DocumentBase {
public:
    using DocumentBase::DocumentBase;
    const CommandMap& GetCommandMap() const override
    {
        // Passing the base map first makes this map extend DocumentBase's. That is how
        // ID_FILE_CLOSE reaches DocumentBase::OnFileClose when a Document is asked, as the "base
        // map of the document" row checks.
        static const CommandMap map = CommandMap(&DocumentBase::GetCommandMap())
            .on(ID_HIDE_DATA, &Document::OnHideData)
            .on(ID_EDIT_COPY, &Document::OnEditCopy)
            .on(ID_FILE_SEND_MAIL, &Document::OnSendMail)
            .onUpdate(ID_FILE_SEND_MAIL, &Document::OnUpdateSendMail);
        return map;
    }
    void OnHideData() { note(QStringLiteral("hide")); }
    void OnEditCopy() { note(QStringLiteral("copy")); }
    void OnSendMail() { note(QStringLiteral("mail")); }
    // When mail is off this both disables the command and asks for its menu item to be removed.
    // The tests then expect Route to refuse the command and the bound item to be hidden together
    // with one adjoining separator.
    void OnUpdateSendMail(CCmdUI& ui)
    {
        ui.Enable(mailAvailable);
        if (!mailAvailable)
            ui.RemoveFromMenu();
    }
    // init sets this back to true before each test, because the document object is shared by all
    // of them.
    bool mailAvailable = true;
};

class MainFrame : public LoggingTarget {
public:
    using LoggingTarget::LoggingTarget;
    const CommandMap& GetCommandMap() const override
    {
        static const CommandMap map = CommandMap()
            .on(ID_HIDE_DATA, &MainFrame::OnHideData)   // shadowed by the document
            .on(ID_VIEW_TOOLBAR, &MainFrame::OnViewToolbar)
            .onUpdate(ID_VIEW_TOOLBAR, &MainFrame::OnUpdateViewToolbar);
        return map;
    }
    void OnHideData() { note(QStringLiteral("hide")); }
    // The state is flipped before logging, so one trigger turns a shown toolbar into a hidden one
    // and the next QueryState reports it as unchecked.
    void OnViewToolbar() { toolbarShown = !toolbarShown; note(QStringLiteral("toolbar")); }
    // This handler only sets the check mark and never calls Enable, yet the tests expect the
    // command to be reported as enabled.
    void OnUpdateViewToolbar(CCmdUI& ui) { ui.SetCheck(toolbarShown ? 1 : 0); }
    bool toolbarShown = true;
};

class App : public LoggingTarget {
public:
    using LoggingTarget::LoggingTarget;
    const CommandMap& GetCommandMap() const override
    {
        static const CommandMap map = CommandMap()
            .on(ID_APP_ABOUT, &App::OnAppAbout)
            .onRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &App::OnOpenRecentFile);
        return map;
    }
    void OnAppAbout() { note(QStringLiteral("about")); }
    // Converts the id to a 1-based position: ID_FILE_MRU_FIRST + 2 gives 2 + 1 = 3, which is
    // logged as "app:recent3".
    void OnOpenRecentFile(int id) { note(QStringLiteral("recent%1").arg(id - ID_FILE_MRU_FIRST + 1)); }
};

} // namespace

class TestFrameworkCommands : public QObject {
    Q_OBJECT

    QStringList log;
    View view{QStringLiteral("view"), log};
    Document doc{QStringLiteral("doc"), log};
    MainFrame frame{QStringLiteral("frame"), log};
    App app{QStringLiteral("app"), log};
    // Tests set this to false to model a main window with no active child; init restores it.
    bool childActive = true;

    // The router calls this through its lambda on every query, so changing childActive between
    // calls changes the route. Null slots are passed in the chain and the tests still expect
    // handlers further along to be found.
    CommandRouter::Chain chain()
    {
        // The main window's order: active view, its document, child frame
        // (none here), main frame, application.
        if (!childActive)
            return {nullptr, nullptr, nullptr, &frame, &app};
        return {&view, &doc, nullptr, &frame, &app};
    }

private slots:
    // Runs before every test function and every data row, so the shared targets always start with
    // mail available, the toolbar shown and a child window active.
    void init()
    {
        log.clear();
        childActive = true;
        doc.mailAvailable = true;
        frame.toolbarShown = true;
    }

    void firstHandlerInChainRuns_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("ran");
        // Both View and Document map ID_EDIT_COPY; the view comes earlier in the chain, so only
        // "view:copy" is expected.
        QTest::newRow("view before document") << ID_EDIT_COPY << "view:copy";
        QTest::newRow("document before frame") << ID_HIDE_DATA << "doc:hide";
        QTest::newRow("base map of the document") << ID_FILE_CLOSE << "doc:close";
        QTest::newRow("main frame") << ID_VIEW_TOOLBAR << "frame:toolbar";
        QTest::newRow("application") << ID_APP_ABOUT << "app:about";
        QTest::newRow("range entry gets its id") << ID_FILE_MRU_FIRST + 2 << "app:recent3";
    }
    void firstHandlerInChainRuns()
    {
        QFETCH(int, id);
        QFETCH(QString, ran);
        // The router is given a callable rather than a fixed chain.
        const CommandRouter router([this] { return chain(); });
        QVERIFY(router.Route(id));
        // Comparing the whole list also proves that exactly one handler ran, not every target that
        // maps the id.
        QCOMPARE(log, QStringList{ran});
    }

    void withoutChildWindowTheFrameHandlesWhatItCan()
    {
        const CommandRouter router([this] { return chain(); });
        // This is set after the router is built and still takes effect, because the chain is
        // fetched again on each call.
        childActive = false;
        QVERIFY(router.Route(ID_HIDE_DATA));
        QCOMPARE(log, QStringList{QStringLiteral("frame:hide")});
        // With the view and the document out of the chain, nothing maps ID_FILE_CLOSE, so it reads
        // as disabled and Route returns false without logging anything.
        QVERIFY(!router.IsEnabled(ID_FILE_CLOSE));
        QVERIFY(!router.Route(ID_FILE_CLOSE));
        QCOMPARE(log.size(), 1);
    }

    void unhandledCommandIsDisabledAndDoesNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("paste") << ID_EDIT_PASTE;
        QTest::newRow("save") << ID_FILE_SAVE;
        QTest::newRow("next pane") << ID_NEXT_PANE;
        // One past the range checks that the upper bound is the last id the range entry matches.
        QTest::newRow("one past the recent files") << ID_FILE_MRU_LAST + 1;
    }
    void unhandledCommandIsDisabledAndDoesNothing()
    {
        QFETCH(int, id);
        const CommandRouter router([this] { return chain(); });
        QVERIFY(!router.IsEnabled(id));
        QVERIFY(!router.Route(id));
        QVERIFY(log.isEmpty());
    }

    void handledCommandIsEnabled()
    {
        const CommandRouter router([this] { return chain(); });
        // ID_FILE_MRU_LAST checks that the range includes its end.
        for (int id : {ID_EDIT_COPY, ID_HIDE_DATA, ID_FILE_CLOSE, ID_APP_ABOUT, ID_FILE_MRU_LAST})
            QVERIFY2(router.IsEnabled(id), qPrintable(QString::number(id)));
        QVERIFY(log.isEmpty());  // asking never runs a handler
    }

    void updateHandlerDecides()
    {
        const CommandRouter router([this] { return chain(); });
        // With mail available the update handler enables the command and does not request removal.
        QVERIFY(router.IsEnabled(ID_FILE_SEND_MAIL));
        QVERIFY(!router.QueryState(ID_FILE_SEND_MAIL).removeFromMenu());

        doc.mailAvailable = false;
        // QueryState returns what the update handler set; enabled() is an optional, and here it
        // holds an explicit false.
        const CCmdUI state = router.QueryState(ID_FILE_SEND_MAIL);
        QCOMPARE(state.enabled(), std::optional<bool>(false));
        QVERIFY(state.removeFromMenu());
        // Disabled by its update handler although a handler exists: it must
        // not run from an accelerator either.
        QVERIFY(!router.Route(ID_FILE_SEND_MAIL));
        QVERIFY(log.isEmpty());
    }

    void updateHandlerThatOnlyChecksLeavesCommandEnabled()
    {
        const CommandRouter router([this] { return chain(); });
        CCmdUI state = router.QueryState(ID_VIEW_TOOLBAR);
        // The update handler never called Enable, yet enabled() holds true.
        QCOMPARE(state.enabled(), std::optional<bool>(true));
        QCOMPARE(state.checked(), std::optional<bool>(true));
        QVERIFY(router.Route(ID_VIEW_TOOLBAR));
        state = router.QueryState(ID_VIEW_TOOLBAR);
        // The handler toggled toolbarShown, and the next query runs the update handler again, so
        // it sees the new state.
        QCOMPARE(state.checked(), std::optional<bool>(false));
    }

    void perObjectMapWithLambdas()
    {
        // The map is held per object instead of as a function-local static, so entries, including
        // lambdas, can be added to each instance at run time.
        struct Window : CCmdTarget {
            CommandMap map;
            const CommandMap& GetCommandMap() const override { return map; }
        } window;
        int cascades = 0;
        // on and onUpdate return the map, so the calls chain. ID_WINDOW_TILE_HORZ gets only an
        // update handler and no command handler.
        window.map.on(ID_WINDOW_CASCADE, [&] { ++cascades; })
            .onUpdate(ID_WINDOW_TILE_HORZ, [](CCmdUI& ui) { ui.Enable(false); ui.SetText(QStringLiteral("&Tile")); });
        const CommandRouter::Chain chain{&window};
        // The static overloads take a chain directly, with no provider callable.
        QVERIFY(CommandRouter::Route(chain, ID_WINDOW_CASCADE));
        QCOMPARE(cascades, 1);
        const CCmdUI tile = CommandRouter::QueryState(chain, ID_WINDOW_TILE_HORZ);
        QCOMPARE(tile.enabled(), std::optional<bool>(false));
        // text() holds a value here because SetText was called.
        QCOMPARE(tile.text(), std::optional<QString>(QStringLiteral("&Tile")));
    }

    void routerAsksForTheChainEveryTime()
    {
        const CommandRouter router([this] { return chain(); });
        QVERIFY(router.IsEnabled(ID_HIDE_DATA));
        QVERIFY(router.Route(ID_HIDE_DATA));
        childActive = false;
        QVERIFY(router.Route(ID_HIDE_DATA));
        QCOMPARE(log, (QStringList{QStringLiteral("doc:hide"), QStringLiteral("frame:hide")}));
        // A default-constructed router has no chain provider, and with no chain nothing is
        // reported as enabled.
        QVERIFY(!CommandRouter().IsEnabled(ID_HIDE_DATA));  // no chain: nothing is enabled
    }

    void boundActionsFollowTheChain()
    {
        const CommandRouter router([this] { return chain(); });
        CommandActionBinder binder(router);
        QAction hide(QStringLiteral("Hide &Data In Image"));
        QAction paste(QStringLiteral("Paste"));
        QAction toolbar(QStringLiteral("&Toolbar"));
        binder.bind(&hide, ID_HIDE_DATA);
        binder.bind(&paste, ID_EDIT_PASTE);
        binder.bind(&toolbar, ID_VIEW_TOOLBAR);
        QCOMPARE(binder.commandId(&hide), ID_HIDE_DATA);
        // actions(id) returns every action bound to that id.
        QCOMPARE(binder.actions(ID_VIEW_TOOLBAR), QList<QAction*>{&toolbar});

        // refresh asks the router about each bound action and copies the enabled and check state
        // onto it.
        binder.refresh();
        QVERIFY(hide.isEnabled());
        QVERIFY(!paste.isEnabled());
        // The action is expected to be checkable after refresh because the update handler called
        // SetCheck.
        QVERIFY(toolbar.isCheckable());
        QVERIFY(toolbar.isChecked());

        // Triggering a bound action routes its command id through the router to the first handler
        // in the chain.
        hide.trigger();
        QCOMPARE(log, QStringList{QStringLiteral("doc:hide")});

        // The toggle the action made by itself is replaced by the handler's state.
        toolbar.trigger();
        QVERIFY(!frame.toolbarShown);
        QVERIFY(!toolbar.isChecked());

        childActive = false;
        log.clear();
        binder.refresh();
        QVERIFY(hide.isEnabled());  // the main frame handles it here
        childActive = true;
        frame.toolbarShown = true;
        binder.refresh();
        // The frame state was reset directly, and the next refresh puts the check mark back.
        QVERIFY(toolbar.isChecked());
    }

    void menuRefreshesBeforeItShows()
    {
        const CommandRouter router([this] { return chain(); });
        CommandActionBinder binder(router);
        QMenu menu;
        QAction* close = menu.addAction(QStringLiteral("&Close"));
        binder.bind(close, ID_FILE_CLOSE);
        // After this, the menu's aboutToShow refreshes the bound actions, so their state can be
        // stale until the menu opens.
        binder.watchMenu(&menu);
        binder.refresh();
        QVERIFY(close->isEnabled());
        childActive = false;
        QVERIFY(close->isEnabled());  // stale until the menu opens
        // Emitting the signal directly runs the refresh without displaying the menu.
        emit menu.aboutToShow();
        QVERIFY(!close->isEnabled());
    }

    void removedItemTakesOneSeparatorAlong()
    {
        const CommandRouter router([this] { return chain(); });
        CommandActionBinder binder(router);
        // The File menu of an open image: Close; sep; Send; sep; Recent; sep; Exit.
        QMenu file;
        file.addAction(QStringLiteral("&Close"));
        QAction* first = file.addSeparator();
        QAction* send = file.addAction(QStringLiteral("Sen&d Image..."));
        QAction* second = file.addSeparator();
        file.addAction(QStringLiteral("Recent File"));
        // Only the Send item is bound; the other items are plain actions whose visibility the
        // binder changes only when a separator has to be hidden.
        binder.bind(send, ID_FILE_SEND_MAIL);

        doc.mailAvailable = false;
        binder.refresh();
        QVERIFY(!send->isVisible());
        QVERIFY(!send->isEnabled());
        QVERIFY(first->isVisible());
        // Of the two separators around the removed item, only the one after it is hidden, so Close
        // and Recent File stay divided by exactly one separator.
        QVERIFY(!second->isVisible());

        doc.mailAvailable = true;
        binder.refresh();
        // Once the update handler stops asking for removal, both the item and the separator it hid
        // become visible again.
        QVERIFY(send->isVisible());
        QVERIFY(send->isEnabled());
        QVERIFY(second->isVisible());
    }

    void removedItemWithoutSeparatorsOnBothSidesKeepsThem()
    {
        const CommandRouter router([this] { return chain(); });
        CommandActionBinder binder(router);
        QMenu file;
        QAction* separator = file.addSeparator();
        QAction* send = file.addAction(QStringLiteral("Sen&d Image..."));
        file.addAction(QStringLiteral("E&xit"));
        binder.bind(send, ID_FILE_SEND_MAIL);
        doc.mailAvailable = false;
        binder.refresh();
        QVERIFY(!send->isVisible());
        // The removed item has a separator only before it and an ordinary item after it, so that
        // separator stays visible.
        QVERIFY(separator->isVisible());
    }

    void destroyedActionIsForgotten()
    {
        const CommandRouter router([this] { return chain(); });
        CommandActionBinder binder(router);
        auto* action = new QAction(QStringLiteral("Hide"));
        binder.bind(action, ID_HIDE_DATA);
        delete action;
        // The binding is dropped once the action is deleted, so the list for the id is empty
        // without any explicit unbind.
        QVERIFY(binder.actions(ID_HIDE_DATA).isEmpty());
        binder.refresh();  // must not touch the deleted action
        QAction other(QStringLiteral("Other"));
        binder.bind(&other, ID_HIDE_DATA);
        binder.unbind(&other);
        // After unbind, triggering the action must not route its command.
        other.trigger();
        QVERIFY(log.isEmpty());
    }

    void handlerMayDestroyItsOwnPerObjectMap()
    {
        struct Closing : CCmdTarget {
            CommandMap map;
            const CommandMap& GetCommandMap() const override { return map; }
        };
        // The object is allocated with new because its own handler deletes it.
        auto* target = new Closing;
        bool ran = false;
        // The handler deletes the object whose map holds it, as a Close does.
        target->map.on(ID_FILE_CLOSE, [&ran, target] { delete target; ran = true; });
        // Route must not touch the target or its map after the handler returns, since both are
        // already destroyed by then.
        QVERIFY(CommandRouter::Route({target}, ID_FILE_CLOSE));
        QVERIFY(ran);
    }
};

// QTEST_MAIN generates main for this class; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_MAIN(TestFrameworkCommands)
#include "test_framework_commands.moc"
