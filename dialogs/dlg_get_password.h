#pragma once
// CDlgGetPassword: the prompt for the password before hidden data is retrieved
// or removed. It only insists on a non-blank entry; checking it against the
// stored password is the caller's business.
//
// Use: CDlgGetPassword dlg; if (dlg.DoModal() == IDOK) use dlg.m_strPassword.

#include "framework/dialog.h"

#include <QString>

class QKeyEvent;
class QLineEdit;

class CDlgGetPassword : public TkDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 134;
    static constexpr int IDC_PASSWORD = 1007;

    explicit CDlgGetPassword(QWidget* parent = nullptr);

    // After IDOK: the entry without leading and trailing white space, never
    // empty. After IDCANCEL it means nothing.
    QString m_strPassword;

    QLineEdit* passwordEdit() const { return m_editPassword; }

protected:
    void OnOK() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_editPassword = nullptr;
};
