#pragma once
// CChildFrame: the window around one view of one image document inside the
// main window's client area. Its caption is the document's title, followed by
// ":n" while the document has more than one window. It closes with
// WA_DeleteOnClose (Qt deletes it once; nobody else may), and signals closed()
// so that the document template, which owns the document, ends the document
// with its last window. The frame knows nothing of the template.
//
// Its command map holds "&Close" (57602): it asks for its document to close
// with all of its windows (closeDocumentRequested), which the template does.

#include "document/tavrisk_doc.h"
#include "framework/cmd_target.h"

#include <QMdiSubWindow>
#include <QPointer>

class CTavriskView;
class IUserInterface;

class CChildFrame : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    CChildFrame(CTavriskDoc& document, IUserInterface& ui, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CTavriskDoc* GetActiveDocument() const { return m_pDocument; }
    CTavriskView* GetActiveView() const { return m_pView; }

    // 0 while this is the document's only window, else its number from 1.
    int windowNumber() const { return m_nWindow; }
    void SetWindowNumber(int number);
    // The caption: the document's title and, when numbered, ":n".
    QString FrameTitle() const;
    void OnUpdateFrameTitle();

    const CommandMap& GetCommandMap() const override;
    void OnFileClose();

signals:
    // The frame has closed, or is being destroyed without closing (the main
    // window going away); sent once, while the frame is still whole.
    void closed(CChildFrame* frame);
    // "&Close": document and all of its windows are to close.
    void closeDocumentRequested(CTavriskDoc* document);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void NotifyClosed();

    QPointer<CTavriskDoc> m_pDocument;
    CTavriskView* m_pView;  // child widget, deleted with the frame
    int m_nWindow = 0;
    bool m_bClosed = false;
};
