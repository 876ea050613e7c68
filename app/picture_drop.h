#pragma once
// Pictures dragged onto the main window from a file manager: the local files
// among the dropped URLs that the Open dialog would offer (JPEG, GIF, BMP by
// name). Folders, other files and remote URLs are passed over.

#include <QStringList>

class QMimeData;

QStringList DroppedPictures(const QMimeData& data);
