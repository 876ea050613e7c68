#pragma once
// How the document hands its strings to core/: paths in the file system's own
// encoding, passwords and texts as UTF-8.

#include <QFile>
#include <QString>

#include <string>

inline std::string NativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

inline std::string Utf8Bytes(const QString& text)
{
    return text.toUtf8().toStdString();
}
