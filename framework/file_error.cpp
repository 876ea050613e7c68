/*
 * Turns an errno value into one of the FileErrorCause kinds, picks the sentence for that cause
 * with the path filled in, and shows it in a message box. Each function builds on the one before,
 * so ReportFileError goes from errno to cause to text to box.
 */
#include "framework/file_error.h"

#include "framework/message_box.h"

#include <cerrno>

FileErrorCause FileErrorCauseFromErrno(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return FileErrorCause::FileNotFound;
    // Missing permission, a folder where a file was expected, and a read-only file system all read
    // as access denied.
    case EACCES: case EPERM: case EISDIR: case EROFS:
        return FileErrorCause::AccessDenied;
    case ENAMETOOLONG: case ENOTDIR: case EINVAL: case ELOOP:
        return FileErrorCause::BadPath;
    case EMFILE: case ENFILE:
        return FileErrorCause::TooManyOpenFiles;
    case EBUSY: case ETXTBSY:
        return FileErrorCause::SharingViolation;
    // Where EWOULDBLOCK has the same value as EAGAIN, a second case label would be a duplicate and
    // fail to compile, so the guard lists it only when the values differ.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EDEADLK: case ENOLCK:
        return FileErrorCause::LockViolation;
    // Any errno not listed above, including 0, gets the generic sentence.
    default:
        return FileErrorCause::Generic;
    }
}

QString FileErrorText(FileErrorCause cause, const QString& path)
{
    QString pattern;
    switch (cause) {
    case FileErrorCause::FileNotFound: pattern = QStringLiteral("%1 was not found."); break;
    case FileErrorCause::BadPath: pattern = QStringLiteral("%1 contains an invalid path."); break;
    case FileErrorCause::TooManyOpenFiles:
        pattern = QStringLiteral("%1 could not be opened because there are too many open files.");
        break;
    case FileErrorCause::AccessDenied: pattern = QStringLiteral("Access to %1 was denied."); break;
    case FileErrorCause::SharingViolation:
        pattern = QStringLiteral("A sharing violation occurred while accessing %1.");
        break;
    case FileErrorCause::LockViolation:
        pattern = QStringLiteral("A locking violation occurred while accessing %1.");
        break;
    case FileErrorCause::Generic:
        pattern = QStringLiteral("An unknown error occurred while accessing %1.");
        break;
    }
    return pattern.arg(path);
}

QString FileErrorText(int errorNumber, const QString& path)
{
    return FileErrorText(FileErrorCauseFromErrno(errorNumber), path);
}

void ReportFileError(int errorNumber, const QString& path)
{
    TkMessageBox(FileErrorText(errorNumber, path), MB_OK | MB_ICONSTOP);
}
