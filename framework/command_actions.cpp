/*
 * Binds QActions to command ids and keeps their state in step with the router. Triggering an
 * action routes its id and then re-queries that action alone. Opening a watched menu re-queries
 * every bound action. m_ids holds each action's id, and m_order holds the actions in binding order
 * for refresh and actions(). m_removed and m_hiddenSeparators remember which items an update
 * handler took out of their menus, and which separators went with them, so that both can be put
 * back.
 */
#include "framework/command_actions.h"

#include <QAction>
#include <QMenu>

CommandActionBinder::CommandActionBinder(const CommandRouter& router, QObject* parent)
    : QObject(parent), m_router(router)
{
}

void CommandActionBinder::bind(QAction* action, int id)
{
    if (!action)
        return;
    // Binding an action again only changes its id. The connections are made once, so one trigger
    // routes once.
    const bool known = m_ids.contains(action);
    m_ids.insert(action, id);
    if (known)
        return;
    m_order.append(action);
    connect(action, &QAction::triggered, this, [this, guarded = QPointer<QAction>(action)] {
        if (!guarded)
            return;
        // Read at trigger time, so a rebind takes effect without reconnecting. Zero means no
        // command.
        const int command = m_ids.value(guarded, 0);
        if (command == 0)
            return;
        m_router.Route(command);
        // A checkable action has toggled itself; the handler's state rules.
        if (guarded)
            refresh(guarded);
    });
    // Drops a destroyed action from every table so that no stale pointer stays as a key.
    connect(action, &QObject::destroyed, this, [this](QObject* gone) {
        m_ids.remove(gone);
        m_removed.remove(gone);
        m_hiddenSeparators.remove(gone);
        m_order.removeIf([](const QPointer<QAction>& a) { return a.isNull(); });
    });
}

void CommandActionBinder::unbind(QAction* action)
{
    if (!action || !m_ids.contains(action))
        return;
    // Made visible again, with its separators, before it is forgotten, so unbinding leaves no item
    // hidden.
    setRemovedFromMenus(action, false);
    disconnect(action, nullptr, this, nullptr);
    m_ids.remove(action);
    m_removed.remove(action);
    m_order.removeAll(QPointer<QAction>(action));
}

int CommandActionBinder::commandId(const QAction* action) const
{
    // Zero for an action that was never bound.
    return m_ids.value(action, 0);
}

QList<QAction*> CommandActionBinder::actions(int id) const
{
    QList<QAction*> found;
    for (const QPointer<QAction>& action : m_order)
        if (action && m_ids.value(action) == id)
            found.append(action);
    return found;
}

void CommandActionBinder::watchMenu(QMenu* menu)
{
    // Opening the menu refreshes every bound action, not only the ones in that menu.
    connect(menu, &QMenu::aboutToShow, this, [this] { refresh(); });
}

void CommandActionBinder::refresh()
{
    // The chain is asked once per action: an update handler may look at state
    // that another handler just changed.
    const QList<QPointer<QAction>> order = m_order;
    for (const QPointer<QAction>& action : order)
        if (action)
            refresh(action);
}

void CommandActionBinder::refresh(QAction* action)
{
    const int id = m_ids.value(action, 0);
    if (id == 0)
        return;
    apply(action, m_router.QueryState(id));
}

void CommandActionBinder::apply(QAction* action, const CCmdUI& ui)
{
    // A command no handler enabled is disabled.
    action->setEnabled(ui.enabled().value_or(false));
    // An action is made checkable only when a handler answered about its check. An action made
    // checkable stays checkable.
    if (ui.checked()) {
        action->setCheckable(true);
        action->setChecked(*ui.checked());
    }
    if (ui.text())
        action->setText(*ui.text());
    setRemovedFromMenus(action, ui.removeFromMenu());
}

void CommandActionBinder::setRemovedFromMenus(QAction* action, bool removed)
{
    // No change, nothing to do, so repeated refreshes do not hide separators twice.
    if (m_removed.value(action, false) == removed)
        return;
    m_removed.insert(action, removed);
    action->setVisible(!removed);
    if (!removed) {
        for (const QPointer<QAction>& separator : m_hiddenSeparators.take(action))
            if (separator)
                separator->setVisible(true);
        return;
    }
    // With the item gone, two separators would stand together: drop the one
    // after it, as the platform does.
    QList<QPointer<QAction>> hidden;
    // Done for each menu holding the action.
    for (QObject* owner : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(owner);
        if (!menu)
            continue;
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(action);
        QAction* before = nullptr;
        // Items [A, sep1, X, sep2, B] with X removed: before is sep1 and after is sep2, so sep2 is
        // hidden. X itself is skipped, because the scans start one step away from it.
        for (qsizetype i = at - 1; i >= 0 && !before; --i)
            if (items[i]->isVisible())
                before = items[i];
        QAction* after = nullptr;
        for (qsizetype i = at + 1; i < items.size() && !after; ++i)
            if (items[i]->isVisible())
                after = items[i];
        if (before && after && before->isSeparator() && after->isSeparator()) {
            after->setVisible(false);
            hidden.append(after);
        }
    }
    // Stored even when empty, so that a later restore of this action touches only what it hid.
    m_hiddenSeparators.insert(action, hidden);
}
