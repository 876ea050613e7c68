/*
 * The instance methods fetch a fresh chain from the provider and defer to the static versions;
 * Route asks QueryState first, so a command that the enabling rule greys never reaches any
 * OnCmdMsg.
 */
#include "framework/command_router.h"

CommandRouter::Chain CommandRouter::chain() const
{
    // With no provider set the chain is empty, so every command reads as disabled and Route runs
    // nothing.
    return m_provider ? m_provider() : Chain{};
}

bool CommandRouter::Route(int id) const
{
    return Route(chain(), id);
}

CCmdUI CommandRouter::QueryState(int id) const
{
    return QueryState(chain(), id);
}

bool CommandRouter::IsEnabled(int id) const
{
    return QueryState(id).enabled().value_or(false);
}

CCmdUI CommandRouter::QueryState(const Chain& chain, int id)
{
    CCmdUI ui(id);
    // The first target whose OnUpdateCmdUI returns true decides, and later targets are not asked.
    for (CCmdTarget* target : chain)
        if (target && target->OnUpdateCmdUI(ui)) {
            // An update handler that leaves enabling alone keeps the item usable.
            if (!ui.enabled())
                ui.Enable(true);
            return ui;
        }
    bool handled = false;
    for (CCmdTarget* target : chain)
        if (target && target->HandlesCommand(id)) {
            handled = true;
            break;
        }
    ui.Enable(handled);
    return ui;
}

bool CommandRouter::Route(const Chain& chain, int id)
{
    if (!QueryState(chain, id).enabled().value_or(false))
        return false;
    for (CCmdTarget* target : chain)
        if (target && target->OnCmdMsg(id))
            return true;
    return false;
}
