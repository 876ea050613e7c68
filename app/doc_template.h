#pragma once
// The one multi-document template (resource 129): it ties CTavriskDoc,
// CChildFrame and CTavriskView together. It creates a document with its first
// window when an image is opened or a new document is made, one more window
// for "&New Window", numbers the windows of a document in their captions, and
// ends a document with its last window. It owns the documents; the main
// window's client area owns the frames.

#include <QList>
#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <QString>

class CChildFrame;
class CTavriskDoc;
class IDocumentUserInterface;

// The document string's message when a document or its window cannot be made.
QString FailedToCreateDocumentMessage();  // "Failed to create empty document."

class CDocTemplate : public QObject {
    Q_OBJECT
public:
    explicit CDocTemplate(IDocumentUserInterface& ui, QObject* parent = nullptr);
    ~CDocTemplate() override;

    // Where the child frames live; the main window sets it when it is created.
    void SetMdiArea(QMdiArea* area) { m_pMdiArea = area; }

    // The document for path: an open one is activated (its first window and
    // the main window) and returned; otherwise a new document records the
    // path, is titled with the file name and gets a window. nullptr when the
    // document or its window cannot be made (the user has been told).
    CTavriskDoc* OpenDocumentFile(const QString& path);
    // An empty document titled "Tavrisk1", "Tavrisk2", ... with its window.
    CTavriskDoc* OpenNewDocument();
    // One more window on document, shown and activated.
    CChildFrame* CreateNewFrame(CTavriskDoc& document);

    // Closes every window of document; the document ends with the last one.
    void CloseDocument(CTavriskDoc* document);
    // Closes every document. An image document is never modified, so
    // nothing asks to save first.
    void CloseAllDocuments();

    CTavriskDoc* FindDocument(const QString& path) const;
    QList<CTavriskDoc*> documents() const;
    QList<CChildFrame*> frames(const CTavriskDoc* document) const;

signals:
    // A document now has path (its file was opened): for the recent-file list.
    void pathOpened(const QString& path);
    // A window came or went, or a caption changed.
    void framesChanged();
    // A document's commands changed state (it became busy or idle).
    void commandStatesChanged();

private:
    // A frame's closed(): it leaves its document, which ends with its last frame.
    void FrameClosed(CChildFrame* frame);
    void UpdateFrameCounts(CTavriskDoc* document);
    CTavriskDoc* CreateDocument();
    CChildFrame* CreateFrame(CTavriskDoc& document);
    void ShowFrame(CChildFrame* frame);

    struct Entry {
        CTavriskDoc* document;
        QList<CChildFrame*> frames;  // creation order; removed as they close
    };
    Entry* find(const CTavriskDoc* document);
    const Entry* find(const CTavriskDoc* document) const;

    IDocumentUserInterface& m_ui;
    QPointer<QMdiArea> m_pMdiArea;
    QList<Entry> m_entries;
    int m_nUntitledCount = 0;
};
