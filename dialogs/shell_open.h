#pragma once
// The one way the dialogs hand an address (web page or "mailto:") to the
// desktop. Tests install a hook to see the address instead of launching a
// browser or mail program.

#include <QString>
#include <QUrl>

#include <functional>

using ShellOpenHook = std::function<bool(const QString& address)>;

// Installs the hook every ShellOpen goes through; an empty hook restores the
// desktop's URL handler. Returns the hook installed before.
ShellOpenHook SetShellOpenHook(ShellOpenHook hook);

// Opens the address as the desktop's "open" would; when nothing on the
// desktop takes it, a message box says what is missing. The result is
// advisory (false only from a hook): callers that follow the original ignore it.
bool ShellOpen(const QString& address);

// The URL the desktop receives for an address: a scheme-less address such as
// "www.example.com" is taken as a web address.
QUrl ShellAddressToUrl(const QString& address);
