#pragma once
// Routes a command number along the chain of command targets: the active view,
// its document, the active child frame, the main frame, the application. The
// main window supplies the chain (it knows which child window is active); the
// router asks it afresh for every command, so it never holds stale objects.
//
// Enabling rule: when some object in the chain has an update handler for the
// command, the first such handler decides; otherwise the command is enabled
// exactly when some object in the chain has a handler for it.

#include "framework/cmd_target.h"

#include <functional>
#include <vector>

class CommandRouter {
public:
    using Chain = std::vector<CCmdTarget*>;  // nullptr entries are skipped
    using ChainProvider = std::function<Chain()>;

    CommandRouter() = default;
    explicit CommandRouter(ChainProvider provider) : m_provider(std::move(provider)) {}

    void setChainProvider(ChainProvider provider) { m_provider = std::move(provider); }
    Chain chain() const;

    // Runs the first handler in the chain for id. A command that is disabled
    // (an accelerator can fire while its item is greyed) does not run.
    // Returns true when a handler ran.
    bool Route(int id) const;

    // The state of id's menu items and buttons after the enabling rule.
    CCmdUI QueryState(int id) const;
    bool IsEnabled(int id) const;

    // The same on an explicit chain, for callers without a router.
    static bool Route(const Chain& chain, int id);
    static CCmdUI QueryState(const Chain& chain, int id);

private:
    ChainProvider m_provider;
};
