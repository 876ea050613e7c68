/*
 * Answers the document's two dialogs from the same script as the framework's message boxes. Each
 * scripting method names its dialog in the script through scriptDialog and appends the answer to
 * that dialog's own queue. Each Run method asks takeDialogTurn for the dialog's turn and only then
 * takes the front of its queue, so the script fixes the order across dialogs and each queue fixes
 * the order within one.
 */
#include "document/testing/scripted_document_user_interface.h"

QString ScriptedDocumentUserInterface::HideDataDialogName()
{
    return QStringLiteral("data-entry dialog");
}

QString ScriptedDocumentUserInterface::PasswordDialogName()
{
    return QStringLiteral("password dialog");
}

void ScriptedDocumentUserInterface::answerHideData(const HideDataAnswer& answer)
{
    scriptDialog(HideDataDialogName());
    m_hideDataAnswers.append(answer);
}

void ScriptedDocumentUserInterface::answerHideDataText(const QString& text, const QString& password)
{
    // The text goes in the second field and the file path stays empty, with the last flag false;
    // answerHideDataFile fills the fields the other way round.
    answerHideData(HideDataAnswer{IDOK, text, QString(), password, false});
}

void ScriptedDocumentUserInterface::answerHideDataFile(const QString& filePath, const QString& password)
{
    answerHideData(HideDataAnswer{IDOK, QString(), filePath, password, true});
}

void ScriptedDocumentUserInterface::cancelHideData()
{
    // A value-initialized answer, the same one RunHideDataDialog returns when the dialog gets no
    // turn.
    answerHideData(HideDataAnswer{});
}

void ScriptedDocumentUserInterface::answerPassword(const QString& password)
{
    scriptDialog(PasswordDialogName());
    m_passwordAnswers.append(PasswordAnswer{IDOK, password});
}

void ScriptedDocumentUserInterface::cancelPassword()
{
    scriptDialog(PasswordDialogName());
    m_passwordAnswers.append(PasswordAnswer{});
}

qsizetype ScriptedDocumentUserInterface::passwordDialogCount() const
{
    qsizetype count = 0;
    // Counts the Dialog calls recorded under the password dialog's name.
    for (const UiCall& call : calls(UiCallKind::Dialog))
        count += call.dialog == PasswordDialogName() ? 1 : 0;
    return count;
}

// The script's order decides; the answers of one dialog are taken in the
// order they were scripted.
HideDataAnswer ScriptedDocumentUserInterface::RunHideDataDialog(const HideDataRequest& request)
{
    // Recorded before the turn is taken, so a request shows in hideDataRequests even when the
    // script gives the dialog no turn.
    m_hideDataRequests.append(request);
    if (!takeDialogTurn(HideDataDialogName(), request.text))
        return HideDataAnswer{};
    return m_hideDataAnswers.takeFirst();
}

PasswordAnswer ScriptedDocumentUserInterface::RunPasswordDialog()
{
    // The password dialog is given no text, so it takes its turn with an empty one.
    if (!takeDialogTurn(PasswordDialogName(), QString()))
        return PasswordAnswer{};
    return m_passwordAnswers.takeFirst();
}
