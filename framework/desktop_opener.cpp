#include "framework/desktop_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// xdg-open's exit statuses (xdg-utils): 2 a file named does not exist, 3 a
// required tool (the program for the URL) is missing, 4 the action failed.
constexpr int kXdgFileMissing = 2;
constexpr int kXdgToolMissing = 3;

QString OpenerArgument(const QUrl& url)
{
    // A local file goes by its path; xdg-open handles other URLs whole.
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<OpenUrlFailure> DesktopOpenerFailure(int exitCode)
{
    switch (exitCode) {
    case 0: return std::nullopt;
    case kXdgFileMissing: return OpenUrlFailure::FileMissing;
    case kXdgToolMissing: return OpenUrlFailure::NoProgram;
    default: return OpenUrlFailure::ProgramFailed;
    }
}

QString OpenUrlFailureReason(OpenUrlFailure failure, const QUrl& url)
{
    const bool mail = url.scheme() == QLatin1String("mailto");
    switch (failure) {
    case OpenUrlFailure::FileMissing:
        return QStringLiteral("The file does not exist.");
    case OpenUrlFailure::NoProgram:
        return mail ? QStringLiteral("No mail program is set up on this desktop.")
                    : QStringLiteral("No web browser is set up on this desktop.");
    case OpenUrlFailure::ProgramFailed:
        break;
    }
    return mail ? QStringLiteral("The mail program reported a failure.")
                : QStringLiteral("The web browser reported a failure.");
}

QString OpenUrlFailureText(const QString& subject, const QUrl& url, OpenUrlFailure failure)
{
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return QStringLiteral("Unable to open %1:\n%2\n%3").arg(subject, target, OpenUrlFailureReason(failure, url));
}

void OpenUrlOnDesktop(const QUrl& url, OpenUrlFailed onFailed)
{
    const auto fail = [&onFailed](OpenUrlFailure failure) {
        if (onFailed)
            onFailed(failure);
    };
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        fail(OpenUrlFailure::FileMissing);
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Not a freedesktop system: Qt's own opener, which can only say
        // whether it found a program at all.
        if (!QDesktopServices::openUrl(url))
            fail(OpenUrlFailure::NoProgram);
        return;
    }

    // No parent: a launch still running when the program quits is left to
    // run on (destroying a running QProcess would kill it, and xdg-open may
    // wait for the browser it started). It deletes itself when it ends.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({OpenerArgument(url)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);  // its diagnostics stay on stderr
    QObject::connect(process, &QProcess::finished, process,
                     [process, onFailed](int exitCode, QProcess::ExitStatus status) {
                         const std::optional<OpenUrlFailure> failure = status == QProcess::CrashExit
                             ? std::optional(OpenUrlFailure::ProgramFailed)
                             : DesktopOpenerFailure(exitCode);
                         process->deleteLater();
                         if (failure && onFailed)
                             onFailed(*failure);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, onFailed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        if (onFailed)
            onFailed(OpenUrlFailure::NoProgram);
    });
    process->start();
}
