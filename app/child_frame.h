#pragma once
// CChildFrame: the window around one view of one image document inside the
// main window's client area. Its caption is the document's title, followed by
// ":n" while the document has more than one window. It closes with
// WA_DeleteOnClose (Qt deletes it once; nobody else may), and tells the
// document template when it closes so the document ends with its last window.
//
// Its command map holds "&Close" (57602): closing the active document and all
// of its windows is the framework document's job, done here because the
// frame knows the template that owns the document.

#include "app/doc_template.h"
#include "document/tavrisk_doc.h"
#include "framework/cmd_target.h"

#include <QMdiSubWindow>
#include <QPointer>

class CTavriskView;
class IUserInterface;

class CChildFrame : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    CChildFrame(CDocTemplate& docTemplate, CTavriskDoc& document, IUserInterface& ui, QWidget* parent = nullptr);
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void NotifyClosed();

    QPointer<CDocTemplate> m_pTemplate;
    QPointer<CTavriskDoc> m_pDocument;
    CTavriskView* m_pView;  // child widget, deleted with the frame
    int m_nWindow = 0;
    bool m_bClosed = false;
};
