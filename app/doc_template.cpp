/*
 * Keeps one entry per document, holding the document and its frames in creation order, and runs
 * each document's life from first frame to last. Frames report their end through closed(), which
 * FrameClosed turns into removal and renumbering. CloseDocument only closes frames and lets that
 * path end the document. Documents are deleted later, never at once, and paths are compared in
 * cleaned absolute form.
 */
#include "app/doc_template.h"

#include "app/child_frame.h"
#include "app/command_strings.h"
#include "document/document_user_interface.h"
#include "document/tavrisk_doc.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

namespace {
// Paths compare as the absolute, cleaned form (no symbolic links resolved:
// two names of one file are two documents, as two typed paths would be).
QString ComparablePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
} // namespace

QString FailedToCreateDocumentMessage()
{
    return QStringLiteral("Failed to create empty document.");
}

CDocTemplate::CDocTemplate(IDocumentUserInterface& ui, QObject* parent) : QObject(parent), m_ui(ui) {}

// The documents are children and go with it; frames still around lose their
// connections to it.
CDocTemplate::~CDocTemplate() = default;

CTavriskDoc* CDocTemplate::OpenDocumentFile(const QString& path)
{
    // An already open path is not read again. Its first window and the main window are brought
    // forward, and the same document is returned even when there is no window or client area.
    if (CTavriskDoc* open = FindDocument(path)) {
        const QList<CChildFrame*> windows = frames(open);
        if (!windows.isEmpty() && m_pMdiArea) {
            m_pMdiArea->setActiveSubWindow(windows.first());
            m_pMdiArea->window()->activateWindow();
        }
        return open;
    }

    const QString fullPath = ComparablePath(path);
    CTavriskDoc* document = CreateDocument();
    CChildFrame* frame = CreateFrame(*document);
    // The frame is made before the file is read, so a failed read still has a window to close.
    // CloseDocument then ends the document through that frame. Only a missing frame is reported
    // here.
    if (!frame || !document->OnOpenDocument(fullPath)) {
        CloseDocument(document);
        if (!frame)
            m_ui.ShowMessage(FailedToCreateDocumentMessage());
        return nullptr;
    }
    // Path and title are set only after a successful read, so FindDocument never matches a
    // document whose file failed to open.
    document->SetPathName(fullPath);
    document->SetTitle(QFileInfo(fullPath).fileName());
    emit pathOpened(fullPath);
    ShowFrame(frame);
    return document;
}

CTavriskDoc* CDocTemplate::OpenNewDocument()
{
    CTavriskDoc* document = CreateDocument();
    CChildFrame* frame = CreateFrame(*document);
    if (!frame || !document->OnNewDocument()) {
        CloseDocument(document);
        if (!frame)
            m_ui.ShowMessage(FailedToCreateDocumentMessage());
        return nullptr;
    }
    // The counter is pre-incremented and never reset, so the first new document is "Tavrisk1" and
    // numbers keep rising after documents close.
    document->SetTitle(DocumentBaseName() + QString::number(++m_nUntitledCount));
    ShowFrame(frame);
    return document;
}

CChildFrame* CDocTemplate::CreateNewFrame(CTavriskDoc& document)
{
    CChildFrame* frame = CreateFrame(document);
    if (!frame) {
        m_ui.ShowMessage(FailedToCreateDocumentMessage());
        return nullptr;
    }
    ShowFrame(frame);
    return frame;
}

CTavriskDoc* CDocTemplate::CreateDocument()
{
    auto* document = new CTavriskDoc(m_ui, this);
    // Registered with an empty frame list before any frame exists, so CreateFrame can find its
    // entry.
    m_entries.append(Entry{document, {}});
    connect(document, &CTavriskDoc::busyChanged, this, &CDocTemplate::commandStatesChanged);
    return document;
}

CChildFrame* CDocTemplate::CreateFrame(CTavriskDoc& document)
{
    Entry* entry = find(&document);
    // With no client area set, no frame can be made, and callers treat the nullptr as failure.
    if (!entry || !m_pMdiArea)
        return nullptr;
    auto* frame = new CChildFrame(document, m_ui);
    entry->frames.append(frame);
    m_pMdiArea->addSubWindow(frame);
    connect(frame, &QWidget::windowTitleChanged, this, &CDocTemplate::framesChanged);
    connect(frame, &CChildFrame::closed, this, &CDocTemplate::FrameClosed);
    connect(frame, &CChildFrame::closeDocumentRequested, this, &CDocTemplate::CloseDocument);
    // Numbering is refreshed on each added frame: a document's second frame turns the first from
    // unnumbered to ":1".
    UpdateFrameCounts(&document);
    return frame;
}

void CDocTemplate::ShowFrame(CChildFrame* frame)
{
    frame->show();
    if (m_pMdiArea)
        m_pMdiArea->setActiveSubWindow(frame);
    emit framesChanged();
}

void CDocTemplate::CloseDocument(CTavriskDoc* document)
{
    Entry* entry = find(document);
    if (!entry)
        return;
    // The frame list is copied because each close runs FrameClosed, which edits the entry being
    // walked.
    const QList<CChildFrame*> windows = entry->frames;
    for (CChildFrame* frame : windows)
        frame->close();
    // A document with no window at all (its first one could not be made)
    // ends here; otherwise the last frame's closing ended it.
    if (find(document) && frames(document).isEmpty()) {
        // The find test before this keeps it from touching an entry FrameClosed already removed,
        // so a document is never queued for deletion twice.
        m_entries.removeIf([document](const Entry& e) { return e.document == document; });
        document->deleteLater();
    }
}

void CDocTemplate::CloseAllDocuments()
{
    // Walks a snapshot, since each CloseDocument removes an entry.
    const QList<CTavriskDoc*> open = documents();
    for (CTavriskDoc* document : open)
        CloseDocument(document);
}

CTavriskDoc* CDocTemplate::FindDocument(const QString& path) const
{
    if (path.isEmpty())
        return nullptr;
    const QString wanted = ComparablePath(path);
    for (const Entry& entry : m_entries)
        if (!entry.document->GetPathName().isEmpty() && ComparablePath(entry.document->GetPathName()) == wanted)
            return entry.document;
    return nullptr;
}

QList<CTavriskDoc*> CDocTemplate::documents() const
{
    QList<CTavriskDoc*> all;
    for (const Entry& entry : m_entries)
        all.append(entry.document);
    return all;
}

QList<CChildFrame*> CDocTemplate::frames(const CTavriskDoc* document) const
{
    const Entry* entry = find(document);
    return entry ? entry->frames : QList<CChildFrame*>{};
}

void CDocTemplate::FrameClosed(CChildFrame* frame)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (!entry.frames.removeOne(frame))
            continue;
        CTavriskDoc* document = entry.document;
        if (entry.frames.isEmpty()) {
            // Deleted later: the closing may run inside one of its own commands.
            m_entries.removeAt(i);
            document->deleteLater();
        } else {
            UpdateFrameCounts(document);
        }
        emit framesChanged();
        return;
    }
}

void CDocTemplate::UpdateFrameCounts(CTavriskDoc* document)
{
    const QList<CChildFrame*> windows = frames(document);
    const bool numbered = windows.size() > 1;
    // Example: three frames get 1, 2 and 3. After one closes, the other two become 1 and 2. A
    // single remaining frame goes back to 0 and loses its suffix.
    for (qsizetype i = 0; i < windows.size(); ++i)
        windows[i]->SetWindowNumber(numbered ? static_cast<int>(i + 1) : 0);
}

CDocTemplate::Entry* CDocTemplate::find(const CTavriskDoc* document)
{
    for (Entry& entry : m_entries)
        if (entry.document == document)
            return &entry;
    return nullptr;
}

const CDocTemplate::Entry* CDocTemplate::find(const CTavriskDoc* document) const
{
    for (const Entry& entry : m_entries)
        if (entry.document == document)
            return &entry;
    return nullptr;
}
