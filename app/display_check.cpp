#include "app/display_check.h"

namespace {

// The platform names Qt is asked for: "-platform NAME" (or "--platform") on
// the command line, else QT_QPA_PLATFORM; a list separated by ';' is tried in
// order, and ':' starts a platform's own options.
QStringList RequestedPlatforms(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QString requested = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
            requested = arguments[i + 1];
    QStringList names;
    for (const QString& entry : requested.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

bool DisplayMissing(const QStringList& arguments, const QProcessEnvironment& environment)
{
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    const QStringList platforms = RequestedPlatforms(arguments, environment);
    if (platforms.isEmpty())
        return !x11 && !wayland;  // Qt's own choice, X11 or Wayland
    for (const QString& name : platforms) {
        if (name == QLatin1String("xcb")) {
            if (x11)
                return false;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return false;
        } else {
            return false;  // a platform without a display server
        }
    }
    return true;
}

QString NoDisplayMessage()
{
    return QStringLiteral(
        "tavrisk: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
        "The Tavrisk window needs a graphical desktop. tavrisk-cli does the same work\n"
        "on the command line: hide, retrieve and remove; see tavrisk-cli --help.\n");
}
