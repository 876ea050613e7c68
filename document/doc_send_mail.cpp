// Send Image (command 57612): the image file, hidden blocks included, handed
// to the desktop's mail client as an attachment through xdg-email.

#include "document/tavrisk_doc.h"

#include "document/core_messages.h"
#include "document/document_user_interface.h"
#include "framework/cmd_target.h"

#include <QFileInfo>

namespace {

QString MailProgram()
{
    return QStringLiteral("xdg-email");
}

// xdg-email's exit status when a tool it needs (the mail program) is missing.
constexpr int kXdgToolMissing = 3;

// The framework's "Unable to load mail system support." with what is missing
// on the next line.
QString MailUnavailableBecause(const QString& missing)
{
    return MailUnavailableText() + QLatin1Char('\n') + missing;
}

} // namespace

void CTavriskDoc::OnUpdateFileSendMail(CCmdUI& ui)
{
    if (m_ui.FindExecutable(MailProgram()).isEmpty()) {
        ui.Enable(false);
        ui.RemoveFromMenu();
        return;
    }
    // Not while a command may be writing the file.
    ui.Enable(!IsBusy());
}

void CTavriskDoc::OnFileSendMail()
{
    if (IsBusy())
        return;
    const QString program = m_ui.FindExecutable(MailProgram());
    if (program.isEmpty()) {
        m_ui.ShowMessage(MailUnavailableBecause(MailProgramMissingText()), MB_OK);
        return;
    }
    // A document made by New has no file to attach.
    if (m_strImagePath.isEmpty()) {
        m_ui.ShowMessage(MailFailedText(), MB_OK);
        return;
    }
    // No wait cursor: xdg-email may return only when the compose window closes.
    // The absolute path keeps a name starting with '-' from reading as an option.
    const ProcessOutcome outcome = m_ui.RunProcess(
        program, {QStringLiteral("--attach"), QFileInfo(m_strImagePath).absoluteFilePath()});
    if (!outcome.started)
        m_ui.ShowMessage(MailUnavailableBecause(MailProgramMissingText()), MB_OK);
    else if (!outcome.crashed && outcome.exitCode == kXdgToolMissing)
        m_ui.ShowMessage(MailUnavailableBecause(NoMailClientText()), MB_OK);
    else if (!outcome.succeeded())
        m_ui.ShowMessage(MailFailedText(), MB_OK);
}
