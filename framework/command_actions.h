#pragma once
// Ties QActions (menu items, toolbar buttons, shortcuts) to command numbers:
// triggering an action routes its command, and refresh() brings every bound
// action to the state the router's enabling rule gives (enabled, checked,
// text, removed from its menus). The main window calls refresh() when the
// active child window changes; menus watched with watchMenu() refresh just
// before they open.

#include "framework/command_router.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

class CommandActionBinder : public QObject {
    Q_OBJECT
public:
    explicit CommandActionBinder(const CommandRouter& router, QObject* parent = nullptr);

    // Binds action to id (an action carries one id; binding again replaces it).
    void bind(QAction* action, int id);
    void unbind(QAction* action);

    // The id bound to action, or 0.
    int commandId(const QAction* action) const;
    // The actions bound to id, in binding order.
    QList<QAction*> actions(int id) const;

    void watchMenu(QMenu* menu);

    void refresh();
    void refresh(QAction* action);

private:
    void apply(QAction* action, const CCmdUI& ui);
    void setRemovedFromMenus(QAction* action, bool removed);

    const CommandRouter& m_router;
    QList<QPointer<QAction>> m_order;
    // Keyed by QObject so that a dying action (already no QAction) can be forgotten.
    QHash<const QObject*, int> m_ids;
    QHash<const QObject*, bool> m_removed;  // hidden by an update handler
    QHash<const QObject*, QList<QPointer<QAction>>> m_hiddenSeparators;
};
