#pragma once
// CMainFrame: the program's one top-level window. A multi-document frame with
// the menu bar (menu 128 while no child window is active, 129 while one is),
// the accelerator table 128, the dockable toolbar, the status bar, and the
// client area where each image window (CChildFrame) lives.
//
// Every menu item, toolbar button and accelerator sends its command number
// through the command router along the chain: active view, its document, the
// active child frame, this frame, the application. A command nobody in the
// chain handles is greyed; the states are refreshed when the active child
// changes, when windows come and go, and just before a menu opens.

#include "framework/cmd_target.h"
#include "framework/command_router.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class CChildFrame;
class CDocTemplate;
class CMainToolBar;
class CTavriskStatusBar;
class CWindowMenuList;
class CommandActionBinder;
class QAction;
class QMdiArea;
class QMenu;

class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    CMainFrame(CDocTemplate& docTemplate, CCmdTarget& application, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates the frame's parts from resource 128 (title, menus, accelerators,
    // icon, toolbar, status bar). False when any part fails: the program then
    // ends without a message.
    bool LoadFrame();

    QMdiArea* mdiArea() const { return m_pMdiArea; }
    CChildFrame* MDIGetActive() const;
    const CommandRouter& router() const { return m_router; }
    CommandActionBinder& binder() const { return *m_pBinder; }
    CMainToolBar* toolBar() const { return m_wndToolBar; }
    CTavriskStatusBar* statusBarPanes() const { return m_wndStatusBar; }

    // The menu shown now: 128 or 129.
    int currentMenuId() const { return m_nCurrentMenu; }
    // The popups of menu 128 or 129, left to right.
    QList<QMenu*> menus(int menuId) const { return m_menus.value(menuId); }
    // The popup of menuId titled title ("&File"), or nullptr.
    QMenu* popup(int menuId, const QString& title) const;
    // The menu item of menuId for command id, or nullptr.
    QAction* menuItem(int menuId, int id) const;
    CWindowMenuList* windowList() const { return m_pWindowList; }

    // The caption for the active child's title (empty: no active child).
    static QString FrameCaption(const QString& childTitle, bool childMaximized);

    // Brings menus, toolbar and caption up to date with the active child.
    void RecalcState();

    const CommandMap& GetCommandMap() const override;
    void OnViewToolBar();
    void OnViewStatusBar();
    void OnUpdateViewToolBar(CCmdUI& ui);
    void OnUpdateViewStatusBar(CCmdUI& ui);
    void OnWindowNew();
    void OnWindowCascade();
    void OnWindowTile();
    void OnWindowArrange();
    void OnUpdateMDIWindowCmd(CCmdUI& ui);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // JPEG, GIF and BMP files dropped anywhere on the window open as if
    // chosen with Open (picture_drop.h); other drops are refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    bool OnCreate();
    bool BuildMenus();
    void BuildAccelerators();
    QMenu* AddPopup(int menuId, const QString& title, const QList<int>& items);
    void WatchPrompts(QMenu* menu);
    void ShowMenu(int menuId);
    void OnUpdateFrameTitle();
    CommandRouter::Chain RoutingChain() const;

    CDocTemplate& m_docTemplate;
    CCmdTarget& m_application;
    CommandRouter m_router;
    CommandActionBinder* m_pBinder;
    QMdiArea* m_pMdiArea = nullptr;
    CTavriskStatusBar* m_wndStatusBar = nullptr;
    CMainToolBar* m_wndToolBar = nullptr;
    QHash<int, QList<QMenu*>> m_menus;
    QList<QAction*> m_accelerators;
    CWindowMenuList* m_pWindowList = nullptr;
    QPointer<CChildFrame> m_pCaptionChild;  // whose title changes the caption follows
    int m_nCurrentMenu = 0;
};
