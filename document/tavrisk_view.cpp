#include "document/tavrisk_view.h"

#include "document/tavrisk_doc.h"
#include "document/view_fit.h"
#include "framework/message_box.h"
#include "framework/user_interface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

CTavriskView::CTavriskView(CTavriskDoc& document, IUserInterface& ui, QWidget* parent)
    : QWidget(parent), m_pDocument(&document), m_ui(ui)
{
    // The erased background the picture leaves uncovered: the window colour.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    connect(&document, &CTavriskDoc::pictureDecoded, this, &CTavriskView::OnPictureDecoded);
}

CTavriskView::~CTavriskView() = default;

QString CTavriskView::LoadFailureMessage(const QString& path)
{
    return QStringLiteral("Failed to load image file: '") + path
        + QStringLiteral("'\nThe file may be in use by another application.");
}

QSize CTavriskView::sizeHint() const
{
    return {400, 300};
}

void CTavriskView::paintEvent(QPaintEvent*)
{
    m_lastDrawnSize = QSize();
    if (!m_pDocument)
        return;
    const QString path = m_pDocument->m_strImagePath;
    if (path.isEmpty())
        return;  // a document made by New: nothing to draw

    const std::shared_ptr<const CDibImage> picture = m_pDocument->GetPicture();
    if (!picture) {
        // Being decoded: drawn once it is ready, or reported if it fails.
        if (!m_bFailurePending && !m_bFailureShowing)
            m_bAwaitingPicture = true;
        return;
    }
    m_bAwaitingPicture = false;

    const QSize size = FitPictureSize(width(), height(), picture->GetWidth(), picture->GetHeight());
    if (size.isEmpty())
        return;
    QPainter painter(this);
    if (picture->Draw(painter, 0, 0, size.width(), size.height(), 0, 0, picture->GetWidth(), picture->GetHeight()))
        m_lastDrawnSize = size;
}

void CTavriskView::OnPictureDecoded()
{
    if (!m_pDocument)
        return;
    const bool awaiting = m_bAwaitingPicture;
    m_bAwaitingPicture = false;
    // Only what the decode left: asking GetPicture() here would start the
    // next decode of a file that just failed, and so on without end.
    if (m_pDocument->HeldPicture()) {
        update();
        return;
    }
    if (awaiting && !m_pDocument->IsPictureDecoding())
        QueueLoadFailure(m_pDocument->m_strImagePath);
}

void CTavriskView::QueueLoadFailure(const QString& path)
{
    // One box at a time: a paint that fails while a box is waiting or up (the
    // box itself can cause paints) adds none.
    if (m_bFailurePending || m_bFailureShowing)
        return;
    m_bFailurePending = true;
    m_strFailedPath = path;
    QTimer::singleShot(0, this, &CTavriskView::ShowLoadFailure);
}

void CTavriskView::ShowLoadFailure()
{
    if (!m_bFailurePending)
        return;
    m_bFailurePending = false;
    m_bFailureShowing = true;
    const QPointer<CTavriskView> alive(this);
    IUserInterface& ui = m_ui;  // the box's nested loop may end this view
    ui.ShowMessage(LoadFailureMessage(m_strFailedPath), MB_OK);
    if (alive)
        m_bFailureShowing = false;
}
