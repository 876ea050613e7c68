#pragma once
// CTavriskView: shows the picture of one image document in its child window,
// at the top-left corner, shrunk to fit with its aspect ratio kept or at its
// natural size when it fits (view_fit.h), copied nearest-neighbour.
//
// The decoded picture is the document's, kept between paints and decoded again
// when the file changes on disk (view_picture_cache.h), off the UI thread: a
// paint that finds no picture yet leaves the window blank, and the view
// paints again once the picture is ready. A file that cannot be loaded leaves
// the window blank and brings up the load-failure message once its decode has
// failed (never inside a paint handler): at most one is waiting or showing at
// a time, a paint while one is adds none, and a later paint that fails again
// brings up another.
//
// The view is a command target with an empty map, so it heads the routing
// chain as the framework's view does.

#include "document/tavrisk_doc.h"
#include "framework/cmd_target.h"

#include <QPointer>
#include <QWidget>

class IUserInterface;

class CTavriskView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    CTavriskView(CTavriskDoc& document, IUserInterface& ui, QWidget* parent = nullptr);
    ~CTavriskView() override;

    // nullptr once the document is gone.
    CTavriskDoc* GetDocument() const { return m_pDocument; }

    // The message shown when the file at path cannot be loaded.
    static QString LoadFailureMessage(const QString& path);

    // For tests: the size the picture was last drawn at (empty when nothing was drawn).
    QSize lastDrawnSize() const { return m_lastDrawnSize; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnPictureDecoded();
    void QueueLoadFailure(const QString& path);
    void ShowLoadFailure();

    QPointer<CTavriskDoc> m_pDocument;
    IUserInterface& m_ui;
    QSize m_lastDrawnSize;
    QString m_strFailedPath;      // the path of the message waiting to show
    bool m_bFailurePending = false;
    bool m_bFailureShowing = false;
    // A paint found no picture while no failure box was waiting or up: a
    // failed decode is this view's to report.
    bool m_bAwaitingPicture = false;
};
