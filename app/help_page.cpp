#include "app/help_page.h"

#include <QDir>
#include <QFileInfo>

// TAVRISK_DATADIR_FROM_BINDIR: the installed data folder relative to the
// installed bin/ folder, from the install layout in CMake (e.g. "../share/tavrisk").

QString FindHelpPage(const QString& programDir)
{
    const QDir dir(programDir);
    const QString fileName = QStringLiteral("TKHelp.htm");
    const QString beside = dir.filePath(fileName);
    const QString installed =
        QDir::cleanPath(dir.filePath(QStringLiteral(TAVRISK_DATADIR_FROM_BINDIR "/") + fileName));
    for (const QString& candidate : {beside, installed}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return beside;
}
