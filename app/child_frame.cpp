/*
 * Wraps one CTavriskView of a document in an MDI sub-window whose caption follows the document's
 * title and the frame's window number. Both the close event and destruction lead to NotifyClosed,
 * so closed() goes out exactly once. File Close asks for the whole document to close, not just
 * this frame.
 */
#include "app/child_frame.h"

#include "app/app_resources.h"
#include "document/tavrisk_doc.h"
#include "document/tavrisk_view.h"
#include "framework/command_ids.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CTavriskDoc& document, IUserInterface& ui, QWidget* parent)
    : QMdiSubWindow(parent),
      m_pDocument(&document),
      m_pView(new CTavriskView(document, ui, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_pView);
    setWindowIcon(LoadChildIcon());
    connect(&document, &CTavriskDoc::titleChanged, this, &CChildFrame::OnUpdateFrameTitle);
    // Sets the caption now, so it is right before the document's title ever changes.
    OnUpdateFrameTitle();
}

CChildFrame::~CChildFrame()
{
    // A frame destroyed without closing (the main window going away) still
    // lets its document go.
    NotifyClosed();
}

void CChildFrame::SetWindowNumber(int number)
{
    if (m_nWindow == number)
        return;
    m_nWindow = number;
    OnUpdateFrameTitle();
}

QString CChildFrame::FrameTitle() const
{
    const QString title = m_pDocument ? m_pDocument->GetTitle() : QString();
    // Example: title "pic.jpg" with number 2 gives "pic.jpg:2"; number 0 leaves "pic.jpg".
    return m_nWindow > 0 ? title + QLatin1Char(':') + QString::number(m_nWindow) : title;
}

void CChildFrame::OnUpdateFrameTitle()
{
    setWindowTitle(FrameTitle());
}

const CommandMap& CChildFrame::GetCommandMap() const
{
    static const CommandMap map = CommandMap(&CCmdTarget::GetCommandMap())
        .on(ID_FILE_CLOSE, &CChildFrame::OnFileClose);
    return map;
}

void CChildFrame::OnFileClose()
{
    if (m_pDocument)
        emit closeDocumentRequested(m_pDocument);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    QMdiSubWindow::closeEvent(event);
    // A close the base class ignored leaves the frame open, so nothing is reported.
    if (event->isAccepted())
        NotifyClosed();
}

void CChildFrame::NotifyClosed()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    emit closed(this);
}
