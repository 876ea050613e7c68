#pragma once
// CDlgHideData: the data-entry dialog. The user types a text or picks a file to
// hide, and chooses a password (4 to 12 bytes, typed twice); a preview shows
// the carrier picture. It validates only the password. "Use strong
// encryption" asks for the strong block kind, whose password has 8 to 1023 bytes.
//
// Use: set m_strImagePath, m_pPicture, m_strText, m_bHasHiddenData and
// m_cipher, call DoModal; on IDOK read m_bHideFile, m_strText, m_strFilePath,
// m_strPassword and m_cipher.
// The dialog never decodes a picture itself: the preview shows the one it is
// given, decoded once for the document's view, and SetPicture shows one that
// arrives while the dialog is up (its decode was still running).

#include "core/strong_block.h"
#include "framework/dialog.h"

#include <QString>

#include <cstdint>
#include <memory>

class CDibImage;
class CHideDataPreview;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDlgHideData : public TkDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 133;
    static constexpr int IDC_TEXT = 1000;
    static constexpr int IDC_BROWSE = 1001;
    static constexpr int IDC_HIDE_FILE = 1002;
    static constexpr int IDC_FILE_PATH = 1004;
    static constexpr int IDC_PREVIEW_GROUP = 1005;
    static constexpr int IDC_PREVIEW = 1006;
    static constexpr int IDC_PASSWORD = 1007;
    static constexpr int IDC_CONFIRM = 1008;
    static constexpr int IDC_NOTE = 1011;
    static constexpr int IDC_STRONG = 1012;

    explicit CDlgHideData(QWidget* parent = nullptr);

    // Shown first in the text box (CR LF, LF or CR break its lines); after IDOK
    // the text box's content, trimmed, each line break as CR LF.
    QString m_strText;
    // After IDOK the file-path edit's content, trimmed.
    QString m_strFilePath;
    // After IDOK the chosen password, trimmed, 4 to 12 bytes of UTF-8.
    QString m_strPassword;
    // The carrier whose picture the preview shows; set by the caller.
    QString m_strImagePath;
    // Its decoded picture, shared with the document's view; set by the
    // caller. Null or empty: the preview shows its own text.
    std::shared_ptr<const CDibImage> m_pPicture;
    // A picture that is ready now: kept in m_pPicture and shown at once.
    void SetPicture(std::shared_ptr<const CDibImage> picture);
    // 1: hide the file m_strFilePath; 0: hide the text m_strText.
    std::uint8_t m_bHideFile = 0;
    // Set by the caller to 1 when the entry replaces data already hidden.
    std::uint8_t m_bHasHiddenData = 0;
    // The block kind: the caller sets the one the dialog starts with ("Use
    // strong encryption" ticked for the strong kind); after IDOK it is the
    // user's choice.
    tavrisk::core::BlockCipher m_cipher = tavrisk::core::BlockCipher::Legacy;

    static QString ReplaceNoteText();
    // The validation message for a strong password of the wrong length.
    static QString StrongPasswordLengthText();
    // The Browse filter: one entry labelled "All Files(*.*)" matching every file.
    static QString BrowseFilter();

    QPlainTextEdit* textEdit() const { return m_editText; }
    QLineEdit* filePathEdit() const { return m_editFilePath; }
    QLineEdit* passwordEdit() const { return m_editPassword; }
    QLineEdit* confirmEdit() const { return m_editConfirm; }
    QCheckBox* hideFileCheckBox() const { return m_checkHideFile; }
    QCheckBox* strongCheckBox() const { return m_checkStrong; }
    QPushButton* browseButton() const { return m_buttonBrowse; }
    CHideDataPreview* preview() const { return m_preview; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int id) override;
    void OnBrowse();
    void OnHideAFile();

    // Asks for an existing file to hide, offering nameFilter; the empty string
    // when cancelled. Tests override it to answer without a real file dialog.
    virtual QString ChooseFileToHide(const QString& nameFilter);

    void keyPressEvent(QKeyEvent* event) override;

private:
    QString textBoxContent() const;

    QPlainTextEdit* m_editText = nullptr;
    QPushButton* m_buttonBrowse = nullptr;
    QCheckBox* m_checkHideFile = nullptr;
    QLineEdit* m_editFilePath = nullptr;
    CHideDataPreview* m_preview = nullptr;
    QLineEdit* m_editPassword = nullptr;
    QLineEdit* m_editConfirm = nullptr;
    QCheckBox* m_checkStrong = nullptr;
};
