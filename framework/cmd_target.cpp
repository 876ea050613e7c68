/*
 * Finds and runs command and update handlers. Both lookups walk a map, then its base, then that
 * map's base, and return the first entry whose inclusive id range holds the id. A derived class's
 * entry therefore shadows its base's for the same id. The add methods append, so within one map
 * the entry added first wins. CCmdTarget dispatches through the virtual GetCommandMap, whose
 * default is an empty map.
 */
#include "framework/cmd_target.h"

const CommandMap::Handler* CommandMap::findCommand(int id) const
{
    // Entries [100,110] then [105,105] in one map: id 105 matches the first and the second is
    // never reached.
    for (const CommandMap* map = this; map; map = map->m_base)
        for (const CommandEntry& entry : map->m_commands)
            if (id >= entry.first && id <= entry.last)
                return &entry.handler;
    return nullptr;
}

const CommandMap::UpdateHandler* CommandMap::findUpdate(int id) const
{
    for (const CommandMap* map = this; map; map = map->m_base)
        for (const UpdateEntry& entry : map->m_updates)
            if (id >= entry.first && id <= entry.last)
                return &entry.handler;
    return nullptr;
}

CommandMap& CommandMap::addCommand(int first, int last, Handler handler)
{
    m_commands.push_back({first, last, std::move(handler)});
    return *this;
}

CommandMap& CommandMap::addUpdate(int first, int last, UpdateHandler handler)
{
    m_updates.push_back({first, last, std::move(handler)});
    return *this;
}

const CommandMap& CCmdTarget::GetCommandMap() const
{
    // A function-local static built once, with no base, so a lookup in it stops at once.
    static const CommandMap empty;
    return empty;
}

bool CCmdTarget::OnCmdMsg(int id)
{
    const CommandMap::Handler* handler = GetCommandMap().findCommand(id);
    if (!handler)
        return false;
    // A copy runs: a handler may end the life of a per-object table (closing
    // the document that owns it) while it runs.
    const CommandMap::Handler run = *handler;
    run(*this, id);
    return true;
}

bool CCmdTarget::HandlesCommand(int id) const
{
    // The same lookup as OnCmdMsg, without running anything.
    return GetCommandMap().findCommand(id) != nullptr;
}

bool CCmdTarget::OnUpdateCmdUI(CCmdUI& ui)
{
    const CommandMap::UpdateHandler* handler = GetCommandMap().findUpdate(ui.id());
    if (!handler)
        return false;
    (*handler)(*this, ui);
    return true;
}
