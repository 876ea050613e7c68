/*
 * Maintains the Window menu's list of child windows and two layouts QMdiArea lacks.
 * CWindowMenuList rebuilds its entries on each aboutToShow: it deletes the previous separator and
 * actions, then adds one checkable action per child in creation order. TileHorizontally splits the
 * viewport into columns of stacked bands; ArrangeIcons packs minimised children in rows from the
 * bottom edge upward.
 */
#include "app/window_menu.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>
#include <cmath>

CWindowMenuList::CWindowMenuList(QMenu& menu, QMdiArea& area, QObject* parent)
    : QObject(parent), m_pMenu(&menu), m_pArea(&area)
{
    // The list is rebuilt only when the menu is about to open, so it is never stale when seen and
    // needs no tracking of window changes.
    connect(&menu, &QMenu::aboutToShow, this, &CWindowMenuList::Rebuild);
}

void CWindowMenuList::Clear()
{
    // Deleting a QAction also removes it from the menu, which is how the old tail disappears
    // before the new one is added.
    for (QAction* action : std::as_const(m_entries))
        delete action;
    m_entries.clear();
    delete m_pSeparator;
    m_pSeparator = nullptr;
}

void CWindowMenuList::Rebuild()
{
    Clear();
    if (!m_pMenu || !m_pArea)
        return;
    const QList<QMdiSubWindow*> windows = m_pArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_pSeparator = m_pMenu->addSeparator();
    QMdiSubWindow* active = m_pArea->currentSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        QString title = window->windowTitle();
        // Doubling ampersands keeps a title such as "A&B" from being read as a mnemonic marker.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only the first nine entries get a keyboard mnemonic (&1 to &9); the tenth onward shows
        // its number as plain text.
        const QString text = number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                         : QStringLiteral("%1 %2").arg(number).arg(title);
        QAction* entry = m_pMenu->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(window == active);
        // The window is held through a QPointer, so choosing an entry for a window closed since
        // the menu opened does nothing.
        connect(entry, &QAction::triggered, this, [area = m_pArea, guarded = QPointer<QMdiSubWindow>(window)] {
            if (area && guarded)
                area->setActiveSubWindow(guarded);
        });
        m_entries.append(entry);
    }
}

void TileHorizontally(QMdiArea& area)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    if (windows.isEmpty())
        return;
    const QRect space = area.viewport()->rect();
    const int count = static_cast<int>(windows.size());
    // Up to three windows get one column; above that the column count is the integer square root,
    // e.g. 5 windows give 2 columns and 10 give 3.
    const int columns = count <= 3 ? 1 : static_cast<int>(std::sqrt(static_cast<double>(count)));
    int placed = 0;
    for (int column = 0; column < columns; ++column) {
        // The later columns take the windows that do not divide evenly.
        const int rows = count / columns + (column >= columns - count % columns ? 1 : 0);
        // Edges come from proportional integer division, so one column's right is the next one's
        // left and the bands meet without gaps or drift.
        const int left = space.left() + space.width() * column / columns;
        const int right = space.left() + space.width() * (column + 1) / columns;
        for (int row = 0; row < rows && placed < count; ++row, ++placed) {
            const int top = space.top() + space.height() * row / rows;
            const int bottom = space.top() + space.height() * (row + 1) / rows;
            QMdiSubWindow* window = windows[placed];
            if (window->isMaximized())
                window->showNormal();
            window->setGeometry(left, top, right - left, bottom - top);
        }
    }
}

void ArrangeIcons(QMdiArea& area)
{
    const QRect space = area.viewport()->rect();
    int x = space.left();
    // QRect::bottom() is inclusive, so the row's bottom edge starts one pixel below it.
    int bottom = space.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        // Wraps to a new row only when the row already holds an icon, so an icon wider than the
        // area still gets placed instead of looping.
        if (x > space.left() && x + size.width() > space.right() + 1) {
            x = space.left();
            // The next row sits above the previous one, raised by that row's tallest icon.
            bottom -= rowHeight;
            rowHeight = 0;
        }
        window->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}
