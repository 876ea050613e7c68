/*
 * A test double for the user interface. Each call is recorded as a UiCall together with the
 * override-cursor depth, and calls that need an answer take it from one ordered script. next()
 * pops the script only when its head matches both the kind and, for dialogs, the dialog name. A
 * mismatch or an empty script is kept in m_failures and, unless that is turned off, fails the
 * running test. Message boxes and file errors pass through ResolveMessageBox so they record what
 * the real box would show, and long operations run their work on the calling thread.
 */
#include "framework/testing/scripted_user_interface.h"

#include "framework/file_error.h"
#include "framework/wait_cursor.h"

const char* UiCallKindName(UiCallKind kind)
{
    switch (kind) {
    case UiCallKind::Dialog: return "dialog";
    case UiCallKind::Folder: return "folder picker";
    case UiCallKind::OpenFile: return "open-file dialog";
    case UiCallKind::MessageBox: return "message box";
    case UiCallKind::FileError: return "file-error report";
    case UiCallKind::OpenUrl: return "open URL";
    case UiCallKind::FindExecutable: return "find executable";
    case UiCallKind::RunProcess: return "run process";
    case UiCallKind::LongOperation: return "long-operation cancel";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "?";
}

namespace {

// What the script and its failures call an expected call: a dialog by its name.
QString Described(UiCallKind kind, const QString& dialog)
{
    // Dialogs are named by the name they were scripted with, other kinds by their fixed kind name,
    // for example "folder picker".
    return kind == UiCallKind::Dialog ? dialog : QLatin1String(UiCallKindName(kind));
}

} // namespace

void ScriptedUserInterface::answerFolder(const QString& folder)
{
    // The Answer fields in order are kind, dialog name, path, button and process outcome; fields a
    // kind does not use get empty values or IDCANCEL.
    m_script.append(Answer{UiCallKind::Folder, {}, folder, IDCANCEL, {}});
}

void ScriptedUserInterface::answerOpenFile(const QString& path)
{
    m_script.append(Answer{UiCallKind::OpenFile, {}, path, IDCANCEL, {}});
}

void ScriptedUserInterface::answerMessageBox(int id)
{
    m_script.append(Answer{UiCallKind::MessageBox, {}, {}, id, {}});
}

void ScriptedUserInterface::answerProcess(const ProcessOutcome& outcome)
{
    m_script.append(Answer{UiCallKind::RunProcess, {}, {}, IDCANCEL, outcome});
}

void ScriptedUserInterface::cancelLongOperationAt(std::uint64_t bytes)
{
    Answer answer{UiCallKind::LongOperation, {}, {}, IDCANCEL, {}};
    // cancelAt is the done count at or past which the cancel is asked; 0 asks it before the work
    // starts.
    answer.cancelAt = bytes;
    m_script.append(answer);
}

void ScriptedUserInterface::scriptDialog(const QString& name)
{
    m_script.append(Answer{UiCallKind::Dialog, name, {}, IDCANCEL, {}});
}

bool ScriptedUserInterface::takeDialogTurn(const QString& name, const QString& text)
{
    // The call is recorded even when the script does not match, so calls() lists every dialog
    // attempted; the result is true only when the script's next entry was this dialog.
    record(UiCallKind::Dialog, text).dialog = name;
    return next(UiCallKind::Dialog, text, name) != nullptr;
}

QList<UiCall> ScriptedUserInterface::calls(UiCallKind kind) const
{
    QList<UiCall> found;
    for (const UiCall& call : m_calls)
        if (call.kind == kind)
            found.append(call);
    return found;
}

QStringList ScriptedUserInterface::messages() const
{
    QStringList texts;
    for (const UiCall& call : m_calls)
        if (call.kind == UiCallKind::MessageBox || call.kind == UiCallKind::FileError)
            texts.append(call.text);
    return texts;
}

QString ScriptedUserInterface::scriptProblems() const
{
    QStringList problems = m_failures;
    for (const Answer& answer : m_script)
        problems.append(QStringLiteral("unused scripted answer for the %1").arg(Described(answer.kind, answer.dialog)));
    return problems.join(QLatin1Char('\n'));
}

UiCall& ScriptedUserInterface::record(UiCallKind kind, const QString& text)
{
    UiCall call;
    call.kind = kind;
    call.text = text;
    call.overrideCursorDepth = OverrideCursorDepth();
    m_calls.append(call);
    // The reference lets callers fill kind-specific fields; it is valid only until the next call
    // is appended.
    return m_calls.last();
}

const ScriptedUserInterface::Answer* ScriptedUserInterface::next(UiCallKind kind, const QString& what,
                                                                 const QString& dialog)
{
    QString failure;
    // Example: with the script [folder picker] and an OpenFile call, the failure reads "open-file
    // dialog came (caption) where the script expects the folder picker", and nothing is popped, so
    // the folder answer stays.
    if (m_script.isEmpty())
        failure = QStringLiteral("unscripted %1: %2").arg(Described(kind, dialog), what);
    else if (m_script.first().kind != kind || m_script.first().dialog != dialog)
        failure = QStringLiteral("%1 came (%2) where the script expects the %3")
                      .arg(Described(kind, dialog), what, Described(m_script.first().kind, m_script.first().dialog));
    if (!failure.isEmpty()) {
        m_failures.append(failure);
        if (m_failTest)
            QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
        return nullptr;
    }
    // The answer is copied into m_current so the returned pointer stays valid after the entry
    // leaves the script, until the next matching call overwrites it.
    m_current = m_script.takeFirst();
    return &m_current;
}

QString ScriptedUserInterface::AskForFolder(const QString& title)
{
    record(UiCallKind::Folder, title);
    const Answer* answer = next(UiCallKind::Folder, title);
    // With no matching entry, the result is empty, as for a cancelled picker.
    return answer ? answer->path : QString();
}

QString ScriptedUserInterface::AskForOpenFile(const QString& caption, const QString& filter)
{
    record(UiCallKind::OpenFile, caption).filter = filter;
    const Answer* answer = next(UiCallKind::OpenFile, caption);
    return answer ? answer->path : QString();
}

int ScriptedUserInterface::ShowMessage(const QString& text, unsigned type)
{
    const MessageBoxRequest shown = ResolveMessageBox(text, type);
    UiCall& call = record(UiCallKind::MessageBox, text);
    call.caption = shown.caption;
    call.type = type;
    call.buttons = shown.buttons;
    call.icon = shown.icon;
    // This is the same rule the scripted presenter follows: OK-only boxes answer IDOK without
    // taking a script entry.
    if (shown.buttons == MB_OK)
        return IDOK;
    const Answer* answer = next(UiCallKind::MessageBox, text);
    return answer ? answer->button : IDCANCEL;
}

void ScriptedUserInterface::ReportFileError(int errorNumber, const QString& path)
{
    const QString text = FileErrorText(errorNumber, path);
    // A file error is always an OK box with the stop icon, so it never takes a script entry.
    const MessageBoxRequest shown = ResolveMessageBox(text, MB_OK | MB_ICONSTOP);
    UiCall& call = record(UiCallKind::FileError, text);
    call.caption = shown.caption;
    call.type = MB_OK | MB_ICONSTOP;
    call.buttons = shown.buttons;
    call.icon = shown.icon;
    call.errorNumber = errorNumber;
    call.path = path;
}

void ScriptedUserInterface::OpenUrl(const QUrl& url, OpenUrlFailed onFailed)
{
    record(UiCallKind::OpenUrl, url.toString());
    // onFailed is called only when a failure has been set for OpenUrl and a callback was given;
    // otherwise nothing happens beyond the record.
    if (m_openUrlFailure && onFailed)
        onFailed(*m_openUrlFailure);
}

QString ScriptedUserInterface::FindExecutable(const QString& name)
{
    record(UiCallKind::FindExecutable, name);
    // Names not registered give an empty string.
    return m_executables.value(name);
}

ProcessOutcome ScriptedUserInterface::RunProcess(const QString& program, const QStringList& arguments)
{
    record(UiCallKind::RunProcess, program).arguments = arguments;
    // Failures show the program and its arguments joined by spaces.
    const Answer* answer = next(UiCallKind::RunProcess, program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    return answer ? answer->process : ProcessOutcome{};
}

void ScriptedUserInterface::RunLongOperation(const LongOperationRequest& request, const LongOperationWork& work)
{
    LongOperationRun run;
    run.label = request.label;
    run.cancellable = request.cancellable;
    run.overrideCursorDepth = OverrideCursorDepth();
    // A greyed Cancel cannot be clicked: the scripted cancel waits for the next one.
    if (request.cancellable && !m_script.isEmpty() && m_script.first().kind == UiCallKind::LongOperation)
        run.cancelAt = m_script.takeFirst().cancelAt;

    // running is set only after context exists, because the progress callback captures it by
    // reference. Example: with cancelAt 4096 and reports at done 1024 and 4096, the cancel is
    // asked at the second report.
    tavrisk::core::OperationContext* running = nullptr;
    tavrisk::core::OperationContext context(
        [&](std::uint64_t done, std::uint64_t total) {
            ++run.progressReports;
            run.lastDone = done;
            run.lastTotal = total;
            if (run.cancelAt && done >= *run.cancelAt && running)
                running->RequestCancel();
        },
        [&] { run.committed = true; });
    running = &context;
    // A cancel at 0 is asked before any report, so work that checks before reporting already sees
    // it.
    if (run.cancelAt && *run.cancelAt == 0)
        context.RequestCancel();
    // The work runs on the calling thread with no dialog. If it throws, the exception reaches the
    // caller and this run is not added to m_longOperations.
    work(context);
    run.cancelRequested = context.CancelRequested();
    m_longOperations.append(run);
}
