#include "app/main_frame.h"

#include "app/app_resources.h"
#include "app/child_frame.h"
#include "app/command_strings.h"
#include "app/doc_template.h"
#include "app/main_status_bar.h"
#include "app/main_toolbar.h"
#include "app/picture_drop.h"
#include "app/window_menu.h"
#include "document/tavrisk_doc.h"
#include "document/tavrisk_view.h"
#include "framework/command_actions.h"
#include "framework/command_ids.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

CMainFrame::CMainFrame(CDocTemplate& docTemplate, CCmdTarget& application, QWidget* parent)
    : QMainWindow(parent),
      m_docTemplate(docTemplate),
      m_application(application),
      m_router([this] { return RoutingChain(); }),
      m_pBinder(new CommandActionBinder(m_router, this))
{
    setObjectName(QStringLiteral("mainFrame"));
    setAcceptDrops(true);
}

CMainFrame::~CMainFrame()
{
    // The child frames go before the rest of this window, while the template
    // they report to still stands; this frame no longer follows them.
    disconnect(&m_docTemplate, nullptr, this, nullptr);
    if (m_pMdiArea)
        disconnect(m_pMdiArea, nullptr, this, nullptr);
    if (m_pMdiArea)
        for (QMdiSubWindow* window : m_pMdiArea->subWindowList())
            delete window;
}

bool CMainFrame::LoadFrame()
{
    setWindowTitle(MainFrameTitle());
    setWindowIcon(LoadMainIcon());
    if (!OnCreate())
        return false;
    ShowMenu(IDR_MAINFRAME);
    RecalcState();
    return true;
}

bool CMainFrame::OnCreate()
{
    // The client area that holds the child windows.
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setObjectName(QStringLiteral("mdiClient"));
    m_pMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_pMdiArea);
    m_docTemplate.SetMdiArea(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this] { RecalcState(); });
    connect(&m_docTemplate, &CDocTemplate::framesChanged, this, [this] { RecalcState(); });
    // A document busy with a command greys its commands at once, toolbar too.
    connect(&m_docTemplate, &CDocTemplate::commandStatesChanged, this, [this] { m_pBinder->refresh(); });

    m_wndToolBar = new CMainToolBar(this);
    if (!m_wndToolBar->LoadToolBar(*m_pBinder))
        return false;
    m_wndStatusBar = new CTavriskStatusBar(this);
    setStatusBar(m_wndStatusBar);
    connect(m_wndToolBar, &CMainToolBar::promptHovered, m_wndStatusBar, &CTavriskStatusBar::SetPrompt);
    connect(m_wndToolBar, &CMainToolBar::promptLeft, m_wndStatusBar, &CTavriskStatusBar::ShowIdle);

    // Docking at all four sides; the toolbar starts docked at the top.
    setDockOptions(dockOptions() | QMainWindow::AnimatedDocks);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    if (!BuildMenus())
        return false;
    BuildAccelerators();
    return true;
}

CChildFrame* CMainFrame::MDIGetActive() const
{
    // The current child even while another window (a dialog) has the focus:
    // commands keep their target while a modal box is up.
    return m_pMdiArea ? qobject_cast<CChildFrame*>(m_pMdiArea->currentSubWindow()) : nullptr;
}

CommandRouter::Chain CMainFrame::RoutingChain() const
{
    CommandRouter::Chain chain;
    if (CChildFrame* child = MDIGetActive()) {
        chain.push_back(child->GetActiveView());
        chain.push_back(child->GetActiveDocument());
        chain.push_back(child);
    }
    chain.push_back(const_cast<CMainFrame*>(this));
    chain.push_back(&m_application);
    return chain;
}

void CMainFrame::RecalcState()
{
    ShowMenu(MDIGetActive() ? IDR_TAVRISKTYPE : IDR_MAINFRAME);
    if (m_pCaptionChild != MDIGetActive()) {
        if (m_pCaptionChild)
            disconnect(m_pCaptionChild, nullptr, this, nullptr);
        m_pCaptionChild = MDIGetActive();
        if (m_pCaptionChild)
            connect(m_pCaptionChild, &QMdiSubWindow::windowStateChanged, this, [this] { OnUpdateFrameTitle(); });
    }
    OnUpdateFrameTitle();
    m_pBinder->refresh();
}

QString CMainFrame::FrameCaption(const QString& childTitle, bool childMaximized)
{
    if (childTitle.isEmpty())
        return MainFrameTitle();
    // A maximised child has no caption of its own: its title shows in
    // brackets, as the platform shows it.
    return childMaximized ? MainFrameTitle() + QStringLiteral(" - [") + childTitle + QLatin1Char(']')
                          : MainFrameTitle() + QStringLiteral(" - ") + childTitle;
}

void CMainFrame::OnUpdateFrameTitle()
{
    CChildFrame* child = MDIGetActive();
    setWindowTitle(child ? FrameCaption(child->FrameTitle(), child->isMaximized()) : MainFrameTitle());
}

const CommandMap& CMainFrame::GetCommandMap() const
{
    static const CommandMap map = CommandMap(&CCmdTarget::GetCommandMap())
        .on(ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolBar)
        .onUpdate(ID_VIEW_TOOLBAR, &CMainFrame::OnUpdateViewToolBar)
        .on(ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar)
        .onUpdate(ID_VIEW_STATUS_BAR, &CMainFrame::OnUpdateViewStatusBar)
        .on(ID_WINDOW_NEW, &CMainFrame::OnWindowNew)
        .onUpdate(ID_WINDOW_NEW, &CMainFrame::OnUpdateMDIWindowCmd)
        .on(ID_WINDOW_CASCADE, &CMainFrame::OnWindowCascade)
        .onUpdate(ID_WINDOW_CASCADE, &CMainFrame::OnUpdateMDIWindowCmd)
        .on(ID_WINDOW_TILE_HORZ, &CMainFrame::OnWindowTile)
        .onUpdate(ID_WINDOW_TILE_HORZ, &CMainFrame::OnUpdateMDIWindowCmd)
        .on(ID_WINDOW_ARRANGE, &CMainFrame::OnWindowArrange)
        .onUpdate(ID_WINDOW_ARRANGE, &CMainFrame::OnUpdateMDIWindowCmd);
    return map;
}

void CMainFrame::OnViewToolBar()
{
    m_wndToolBar->setVisible(m_wndToolBar->isHidden());
}

void CMainFrame::OnViewStatusBar()
{
    m_wndStatusBar->setVisible(m_wndStatusBar->isHidden());
}

void CMainFrame::OnUpdateViewToolBar(CCmdUI& ui)
{
    ui.SetCheck(!m_wndToolBar->isHidden());
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI& ui)
{
    ui.SetCheck(!m_wndStatusBar->isHidden());
}

void CMainFrame::OnWindowNew()
{
    CChildFrame* child = MDIGetActive();
    if (child && child->GetActiveDocument())
        m_docTemplate.CreateNewFrame(*child->GetActiveDocument());
}

void CMainFrame::OnWindowCascade()
{
    m_pMdiArea->cascadeSubWindows();
}

void CMainFrame::OnWindowTile()
{
    TileHorizontally(*m_pMdiArea);
}

void CMainFrame::OnWindowArrange()
{
    ArrangeIcons(*m_pMdiArea);
}

void CMainFrame::OnUpdateMDIWindowCmd(CCmdUI& ui)
{
    ui.Enable(MDIGetActive() != nullptr);
}

bool CMainFrame::event(QEvent* event)
{
    // Prompts are shown by the status bar's first pane itself (a blank one
    // included); Qt's own status tips would write over it.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Documents are never modified: everything closes without a question.
    m_docTemplate.CloseAllDocuments();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && !DroppedPictures(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && !DroppedPictures(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    if (!event->mimeData())
        return;
    const QStringList pictures = DroppedPictures(*event->mimeData());
    if (pictures.isEmpty())
        return;
    event->acceptProposedAction();
    for (const QString& path : pictures)
        m_docTemplate.OpenDocumentFile(path);
}

QMenu* CMainFrame::createPopupMenu()
{
    return nullptr;  // the bars are shown and hidden through "&View" only
}
