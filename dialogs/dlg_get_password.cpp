/*
 * Asks for the password in a masked line edit and closes with IDOK only once the trimmed entry is
 * not empty.
 */
#include "dialogs/dlg_get_password.h"

#include "dialogs/dialog_enter_key.h"
#include "dialogs/white_space.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
DialogTemplate passwordTemplate()
{
    DialogTemplate t;
    t.id = CDlgGetPassword::IDD;
    t.caption = QStringLiteral("Password");
    t.sizeDu = QSize(153, 74);
    return t;
}
} // namespace

CDlgGetPassword::CDlgGetPassword(QWidget* parent)
    : TkDialog(passwordTemplate(), parent)
{
    addPushButton(IDOK, QStringLiteral("OK"), QRect(20, 51, 50, 14), /*isDefault=*/true);
    addPushButton(IDCANCEL, QStringLiteral("Cancel"), QRect(82, 51, 50, 14));

    m_editPassword = new QLineEdit(this);
    m_editPassword->setEchoMode(QLineEdit::Password);
    // Registered under IDC_PASSWORD, the id that OnOK reads the entry by.
    addControl(IDC_PASSWORD, m_editPassword, QRect(21, 25, 96, 13));

    auto* prompt = new QLabel(QStringLiteral("Please enter your password to retrieve hidden data"), this);
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt->setBuddy(m_editPassword);  // names the box for screen readers
    addControl(0, prompt, QRect(22, 5, 112, 17));
}

void CDlgGetPassword::OnOK()
{
    // Trimmed before the check, so an entry of white space alone counts as empty and is refused.
    m_strPassword = TrimWhiteSpace(GetDlgItemText(IDC_PASSWORD));
    if (m_strPassword.isEmpty()) {
        // The entry stays as typed so the user can correct it.
        TkMessageBox(QStringLiteral("Please enter a password."), MB_OK | MB_ICONINFORMATION);
        return;
    }
    TkDialog::OnOK();
}

void CDlgGetPassword::keyPressEvent(QKeyEvent* event)
{
    // Enter on a focused enabled button clicks it, so Cancel still cancels; anywhere else Enter
    // runs OnOK and its empty-entry check.
    if (HandleDialogEnterKey(event, focusWidget(), [this] { OnOK(); }))
        return;
    TkDialog::keyPressEvent(event);
}
