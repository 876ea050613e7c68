#pragma once
// The "&Window" menu's tail: below its commands, a separator and one entry
// per open child window ("&1 photo.jpg", ...), in the order they were opened,
// the active one checked; choosing an entry activates that window. Rebuilt
// each time the menu opens. Also the arrangements the menu's commands ask for
// that the client area does not offer itself.

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMdiArea;
class QMenu;

class CWindowMenuList : public QObject {
    Q_OBJECT
public:
    CWindowMenuList(QMenu& menu, QMdiArea& area, QObject* parent = nullptr);

    void Rebuild();
    const QList<QAction*>& entries() const { return m_entries; }

private:
    void Clear();

    QPointer<QMenu> m_pMenu;
    QPointer<QMdiArea> m_pArea;
    QAction* m_pSeparator = nullptr;
    QList<QAction*> m_entries;
};

// Tiles the child windows that are not minimised as horizontal bands, one
// above the other across the full width (in a grid of such columns when there
// are more than three).
void TileHorizontally(QMdiArea& area);

// Lines the minimised child windows up along the bottom of the client area,
// left to right, wrapping upwards.
void ArrangeIcons(QMdiArea& area);
