/*
 * Registers the compiled-in dialog resources once and gives the resource paths of the dialog
 * artwork.
 */
#include "dialogs/dialog_resources.h"

#include "dialogs/svg_artwork.h"

// Outside any namespace, as the resource registration macro requires.
static void registerDialogsResources()
{
    Q_INIT_RESOURCE(dialogs);
}

void InitDialogResources()
{
    // A function-local static is initialised only once, even across threads, so registration runs
    // on the first call alone.
    static const bool registered = (registerDialogsResources(), true);
    (void)registered;
}

QString AboutBannerPath()
{
    return QStringLiteral(":/dialogs/bitmap148.svg");
}

QString AppIconPath()
{
    return QStringLiteral(":/dialogs/icon128.svg");
}

QCursor LoadLinkCursor()
{
    return QCursor(RenderSvg(QStringLiteral(":/dialogs/cursor146.svg"), QSize(32, 32)), 5, 0);
}
