#include "dialogs/shell_open.h"

#include <QDesktopServices>

#include <utility>

namespace {
ShellOpenHook& currentHook()
{
    static ShellOpenHook hook;
    return hook;
}
} // namespace

ShellOpenHook SetShellOpenHook(ShellOpenHook hook)
{
    return std::exchange(currentHook(), std::move(hook));
}

QUrl ShellAddressToUrl(const QString& address)
{
    return QUrl::fromUserInput(address);
}

bool ShellOpen(const QString& address)
{
    if (const ShellOpenHook& hook = currentHook())
        return hook(address);
    return QDesktopServices::openUrl(ShellAddressToUrl(address));
}
