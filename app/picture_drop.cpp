/*
 * Filters the URLs of a drop down to the absolute paths of existing local files whose names pass
 * the Open dialog's filter, in drop order. An empty list means the drop is refused.
 */
#include "app/picture_drop.h"

#include "app/tavrisk_app.h"
#include "framework/file_filter.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QStringList DroppedPictures(const QMimeData& data)
{
    QStringList pictures;
    if (!data.hasUrls())
        return pictures;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        if (file.isFile() && FileMatchesFilter(CTavriskApp::OpenFileFilter(), file.fileName()))
            pictures.append(file.absoluteFilePath());
    }
    return pictures;
}
