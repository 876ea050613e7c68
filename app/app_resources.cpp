/*
 * Supplies the program's window icons and toolbar pictures from SVG files in the compiled-in
 * resource block. The block is registered on first need, before any path under :/app is read.
 */
#include "app/app_resources.h"

#include "dialogs/dialog_resources.h"
#include "dialogs/svg_artwork.h"
#include "framework/command_ids.h"

// Outside any namespace, as the resource registration macro requires.
static void registerAppResources()
{
    Q_INIT_RESOURCE(tavrisk_app);
}

void InitAppResources()
{
    // A function-local static is initialised only once, even when reached from several threads, so
    // the registration runs on the first call only.
    static const bool registered = (registerAppResources(), true);
    (void)registered;
}

QIcon LoadMainIcon()
{
    return SvgIcon(AppIconPath());  // icon 128 is one drawing, kept with the About box's resources
}

QIcon LoadChildIcon()
{
    InitAppResources();
    return SvgIcon(QStringLiteral(":/app/icon129.svg"));
}

QIcon LoadToolbarImage(int commandId)
{
    QString name;
    switch (commandId) {
    case ID_FILE_OPEN: name = QStringLiteral("open"); break;
    case ID_HIDE_DATA: name = QStringLiteral("hide"); break;
    case ID_RETRIEVE_DATA: name = QStringLiteral("retrieve"); break;
    case ID_REMOVE_DATA: name = QStringLiteral("remove"); break;
    case ID_HELP_CONTENT: name = QStringLiteral("help"); break;
    default: return {};
    }
    InitAppResources();
    return SvgIcon(QStringLiteral(":/app/toolbar_%1.svg").arg(name));
}
