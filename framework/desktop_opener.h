#pragma once
// Opening a URL the freedesktop way: xdg-open starts the program the desktop
// has for it (a web browser for pages, a mail program for "mailto:"). Qt's
// own opener starts it detached and cannot tell whether anything opened, so
// here xdg-open's exit status is watched: when it reports that the file is
// missing, that no program is set up, or that the program failed, onFailed
// runs. That report may come after OpenUrlOnDesktop has returned: xdg-open
// ends once the program has taken the URL (on a bare window manager, once
// the program itself ends).

#include "framework/user_interface.h"

#include <QString>
#include <QUrl>

#include <optional>

void OpenUrlOnDesktop(const QUrl& url, OpenUrlFailed onFailed);

// xdg-open's exit status as a failure; nothing for success.
std::optional<OpenUrlFailure> DesktopOpenerFailure(int exitCode);

// Why url did not open, in words: the missing file, the kind of program the
// desktop lacks (web browser, mail program), or the program's failure.
QString OpenUrlFailureReason(OpenUrlFailure failure, const QUrl& url);

// The message for it: "Unable to open " + subject + ":", then the file's path
// or the address, then the reason, each on a line of its own.
QString OpenUrlFailureText(const QString& subject, const QUrl& url, OpenUrlFailure failure);
