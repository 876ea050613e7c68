// Menus 128 and 129 and the accelerator table 128 of the main frame.

#include "app/command_strings.h"
#include "app/main_frame.h"
#include "app/main_status_bar.h"
#include "app/window_menu.h"
#include "framework/command_actions.h"
#include "framework/command_ids.h"
#include "framework/settings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
// A zero in an item list passed to AddPopup marks a separator rather than a command, so no command
// numbered zero can be placed in these menus.
constexpr int kSeparator = 0;

// Returns the visible item text for a command in menu menuId, or an empty string for a command it
// does not know. Every copy of the recent-file item gets the same caption, which the update
// handler then renames.
QString MenuCaption(int menuId, int id)
{
    switch (id) {
    case ID_FILE_OPEN:
        // The text after the tab only labels the shortcut column. The key itself works through the
        // accelerator table below. The Open caption differs between the no-child menu and the
        // child menu.
        return menuId == IDR_MAINFRAME ? QStringLiteral("&Open...\tCtrl+O") : QStringLiteral("&Open Image...\tCtrl+O");
    case ID_FILE_CLOSE: return QStringLiteral("&Close");
    case ID_FILE_SEND_MAIL: return QStringLiteral("Sen&d Image...");
    case ID_FILE_MRU_FILE1: return QStringLiteral("Recent File");
    case ID_APP_EXIT: return QStringLiteral("E&xit");
    case ID_HIDE_DATA: return QStringLiteral("Hide &Data In Image");
    case ID_RETRIEVE_DATA: return QStringLiteral("Retrieve Hidden Data");
    case ID_REMOVE_DATA: return QStringLiteral("Remove Hidden Data");
    case ID_VIEW_TOOLBAR: return QStringLiteral("&Toolbar");
    case ID_VIEW_STATUS_BAR: return QStringLiteral("&Status Bar");
    case ID_WINDOW_NEW: return QStringLiteral("&New Window");
    case ID_WINDOW_CASCADE: return QStringLiteral("&Cascade");
    case ID_WINDOW_TILE_HORZ: return QStringLiteral("&Tile");
    case ID_WINDOW_ARRANGE: return QStringLiteral("&Arrange Icons");
    case ID_HELP_CONTENT: return QStringLiteral("&Open Help Content");
    case ID_GO_TO_WEB_SITE: return WebSiteMenuCaption();
    case ID_APP_ABOUT: return QStringLiteral("&About Tavrisk");
    default: return {};
    }
}

// Accelerator table 128, in table order. Only Ctrl+N and Ctrl+O have a
// handler; the others stay bound to commands nobody handles, so they do
// nothing, as in the original table.
struct Accelerator {
    QKeyCombination key;
    int id;
};
// Each entry becomes one window-wide action in BuildAccelerators. Two keys can share a command, as
// Ctrl+Z and Alt+Backspace both do for undo, which gives two actions bound to one command number.
const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
};
} // namespace

// Builds the popups of both menus once, up front; ShowMenu later only swaps which list sits on the
// bar. The client area must already exist, because the window list is attached to it. The function
// returns true in every case.
bool CMainFrame::BuildMenus()
{
    using L = QList<int>;
    const int m128 = IDR_MAINFRAME;
    const int m129 = IDR_TAVRISKTYPE;
    const int web = ID_GO_TO_WEB_SITE;

    AddPopup(m128, QStringLiteral("&File"),
             L{ID_FILE_OPEN, kSeparator, ID_FILE_MRU_FILE1, kSeparator, ID_FILE_CLOSE, ID_APP_EXIT});
    AddPopup(m128, QStringLiteral("&View"), L{ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR});
    AddPopup(m128, QStringLiteral("&Help"), L{ID_HELP_CONTENT, web, kSeparator, ID_APP_ABOUT});

    // Menu 129 is the one shown while a child window is active, so it adds the image commands and
    // the Window popup.
    AddPopup(m129, QStringLiteral("&File"),
             L{ID_FILE_OPEN, ID_FILE_CLOSE, kSeparator, ID_FILE_SEND_MAIL, kSeparator, ID_FILE_MRU_FILE1, kSeparator,
               ID_APP_EXIT});
    AddPopup(m129, QStringLiteral("&Hide-Retrieve"), L{ID_HIDE_DATA, ID_RETRIEVE_DATA, kSeparator, ID_REMOVE_DATA});
    AddPopup(m129, QStringLiteral("&View"), L{ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR});
    QMenu* window = AddPopup(m129, QStringLiteral("&Window"),
                             L{ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE});
    AddPopup(m129, QStringLiteral("&Help"), L{ID_HELP_CONTENT, kSeparator, web, kSeparator, ID_APP_ABOUT});

    // Hands the Window popup of menu 129 and the client area to the window list.
    m_pWindowList = new CWindowMenuList(*window, *m_pMdiArea, this);
    return true;
}

// Each popup is parented to this frame rather than to the bar, so it survives the bar's clear in
// ShowMenu. Its items are bound by command number, so one command can appear in both menus.
QMenu* CMainFrame::AddPopup(int menuId, const QString& title, const QList<int>& items)
{
    auto* menu = new QMenu(title, this);
    for (const int id : items) {
        if (id == kSeparator) {
            menu->addSeparator();
            continue;
        }
        // The recent-file entry stands for the whole list: one item per
        // possible entry, which the application's update handler names,
        // greys ("Recent File" while the list is empty) or takes out.
        const int count = id == ID_FILE_MRU_FILE1 ? kRecentFileCount : 1;
        // The copies take consecutive command numbers starting at ID_FILE_MRU_FILE1, and all of
        // them start with the caption "Recent File".
        for (int i = 0; i < count; ++i) {
            QAction* action = menu->addAction(MenuCaption(menuId, id));
            // The frame drops Qt's StatusTip events, so this tip is never displayed by Qt itself.
            // The status pane gets the prompt through WatchPrompts instead.
            action->setStatusTip(CommandPrompt(id + i));
            m_pBinder->bind(action, id + i);
        }
    }
    // Lets the binder bring this menu's item states up to date before the menu opens.
    m_pBinder->watchMenu(menu);
    WatchPrompts(menu);
    // Order of appending is the left-to-right order on the bar, and the order that menus()
    // returns.
    m_menus[menuId].append(menu);
    return menu;
}

void CMainFrame::WatchPrompts(QMenu* menu)
{
    // The first pane follows the item under the pointer (or the keyboard's
    // highlight) and returns to "Ready" when the menu closes.
    connect(menu, &QMenu::hovered, this, [this](QAction* action) {
        // The prompt is looked up from the action's command number, not from its status tip. A
        // command with an empty prompt blanks the pane.
        if (!action->isSeparator())
            m_wndStatusBar->SetPrompt(CommandPrompt(m_pBinder->commandId(action)));
    });
    connect(menu, &QMenu::aboutToHide, this, [this] { m_wndStatusBar->ShowIdle(); });
}

// Each action is added to the frame but to no menu. With WindowShortcut context the keys fire
// while focus is anywhere inside this top-level window, child windows included.
void CMainFrame::BuildAccelerators()
{
    for (const Accelerator& accelerator : kAccelerators) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(accelerator.key));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        m_pBinder->bind(action, accelerator.id);
        m_accelerators.append(action);
    }
}

// The early return keeps RecalcState from rebuilding the bar each time it runs. m_nCurrentMenu
// starts at 0, so the first call always fills the bar.
void CMainFrame::ShowMenu(int menuId)
{
    if (m_nCurrentMenu == menuId)
        return;
    m_nCurrentMenu = menuId;
    QMenuBar* bar = menuBar();
    bar->clear();  // takes the popups off the bar; they belong to this frame
    // An unknown menuId yields an empty list and leaves the bar empty.
    for (QMenu* menu : m_menus.value(menuId))
        bar->addMenu(menu);
}

// Titles must match exactly, mnemonic ampersand included, so "&File" matches but "File" does not.
QMenu* CMainFrame::popup(int menuId, const QString& title) const
{
    for (QMenu* menu : m_menus.value(menuId))
        if (menu->title() == title)
            return menu;
    return nullptr;
}

// Returns the first match. Each recent-file copy has its own command number, so each one can be
// found separately.
QAction* CMainFrame::menuItem(int menuId, int id) const
{
    for (QMenu* menu : m_menus.value(menuId))
        for (QAction* action : menu->actions())
            if (m_pBinder->commandId(action) == id)
                return action;
    return nullptr;
}
