#pragma once
// The framework's file-error report: a file that cannot be opened ends the
// running command with the text of the cause (the file's path for %1), the
// stop icon and an OK button.

#include <QString>

enum class FileErrorCause {
    Generic,
    FileNotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    SharingViolation,
    LockViolation,
};

// The cause an OS error number (errno) stands for.
FileErrorCause FileErrorCauseFromErrno(int errorNumber);

// The message text with path in place of %1.
QString FileErrorText(FileErrorCause cause, const QString& path);
QString FileErrorText(int errorNumber, const QString& path);

// Shows the report through TkMessageBox (MB_OK | MB_ICONSTOP).
void ReportFileError(int errorNumber, const QString& path);
