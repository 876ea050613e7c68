#include "dialogs/shell_open.h"

#include "framework/desktop_opener.h"
#include "framework/message_box.h"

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
    // Nothing in the desktop may take the address: the user is told what is
    // missing, when the desktop's opener says so.
    const QUrl url = ShellAddressToUrl(address);
    OpenUrlOnDesktop(url, [url](OpenUrlFailure failure) {
        TkMessageBox(OpenUrlFailureText(QStringLiteral("the link"), url, failure), MB_OK);
    });
    return true;
}
