#include "dialogs/dlg_hide_data.h"

#include "dialogs/dialog_enter_key.h"
#include "dialogs/hide_data_preview.h"
#include "dialogs/white_space.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>

#include <utility>

using tavrisk::core::BlockCipher;

namespace {

QString LegacyPasswordLengthText()
{
    return QStringLiteral("Please enter a password of length \nbetween 4 and 12");
}

// The block kinds the dialog offers, one row each: whether "Use strong
// encryption" shows ticked for it, and the length its password must have in
// bytes of UTF-8 (the block stores it so), with the message for one that
// does not fit.
struct CipherChoice {
    BlockCipher cipher;
    bool strongBoxTicked;
    qsizetype minPasswordBytes;
    qsizetype maxPasswordBytes;
    QString (*lengthMessage)();
};

const CipherChoice kCipherChoices[] = {
    {BlockCipher::Legacy, false, 4, 12, &LegacyPasswordLengthText},
    {BlockCipher::Strong, true, 8, 1023, &CDlgHideData::StrongPasswordLengthText},
};

const CipherChoice& ChoiceOfCipher(BlockCipher cipher)
{
    for (const CipherChoice& choice : kCipherChoices)
        if (choice.cipher == cipher)
            return choice;
    return kCipherChoices[0];
}

const CipherChoice& ChoiceOfStrongBox(bool ticked)
{
    for (const CipherChoice& choice : kCipherChoices)
        if (choice.strongBoxTicked == ticked)
            return choice;
    return kCipherChoices[0];
}

DialogTemplate hideDataTemplate()
{
    DialogTemplate t;
    t.id = CDlgHideData::IDD;
    t.caption = QStringLiteral("Data Entry");
    t.sizeDu = QSize(308, 292);
    return t;
}

QLabel* makeStatic(const QString& text, Qt::Alignment horizontal, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(horizontal | Qt::AlignTop);
    return label;
}

QLineEdit* makePasswordEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

CDlgHideData::CDlgHideData(QWidget* parent)
    : TkDialog(hideDataTemplate(), parent)
{
    // Template order is the tab order.
    addPushButton(IDOK, QStringLiteral("Hide Now"), QRect(189, 271, 50, 14));
    addPushButton(IDCANCEL, QStringLiteral("Cancel"), QRect(243, 271, 50, 14));

    m_editText = new QPlainTextEdit(this);
    m_editText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box wants Enter (a line break) but not Tab, which moves the focus on.
    m_editText->setTabChangesFocus(true);
    addControl(IDC_TEXT, m_editText, QRect(9, 15, 285, 96));

    m_buttonBrowse = addPushButton(IDC_BROWSE, QStringLiteral("Browse..."), QRect(241, 127, 40, 14));
    addControl(IDC_PREVIEW_GROUP, new QGroupBox(QStringLiteral("Image Preview"), this), QRect(8, 156, 133, 99));
    addControl(0, new QGroupBox(this), QRect(8, 115, 287, 33));

    // Sits on the top edge of the group box above and serves as its title, so
    // it paints its background over the frame line.
    m_checkHideFile = new QCheckBox(QStringLiteral("Hide A File"), this);
    m_checkHideFile->setAutoFillBackground(true);
    connect(m_checkHideFile, &QCheckBox::clicked, this, [this] { OnHideAFile(); });
    addControl(IDC_HIDE_FILE, m_checkHideFile, QRect(52, 114, 52, 11));

    // Each input is named for screen readers by the static that labels it.
    QLabel* textLabel = makeStatic(QStringLiteral("Hide Some Text:"), Qt::AlignLeft, this);
    textLabel->setBuddy(m_editText);
    addControl(0, textLabel, QRect(10, 4, 76, 8));

    // Labelled by the check box above it, which also switches it on.
    m_editFilePath = new QLineEdit(this);
    m_editFilePath->setAccessibleName(QStringLiteral("File to hide"));
    addControl(IDC_FILE_PATH, m_editFilePath, QRect(20, 128, 215, 12));

    m_preview = new CHideDataPreview(QStringLiteral("Static"), this);
    addControl(IDC_PREVIEW, m_preview, QRect(15, 166, 121, 82));

    m_editPassword = makePasswordEdit(this);
    addControl(IDC_PASSWORD, m_editPassword, QRect(228, 169, 58, 12));
    m_editConfirm = makePasswordEdit(this);
    addControl(IDC_CONFIRM, m_editConfirm, QRect(228, 186, 58, 12));

    QLabel* passwordLabel = makeStatic(QStringLiteral("Enter Password:"), Qt::AlignRight, this);
    passwordLabel->setBuddy(m_editPassword);
    addControl(0, passwordLabel, QRect(160, 170, 64, 11));
    QLabel* confirmLabel = makeStatic(QStringLiteral("Confirm Password:"), Qt::AlignRight, this);
    confirmLabel->setBuddy(m_editConfirm);
    addControl(0, confirmLabel, QRect(160, 188, 64, 10));
    addControl(0, new QGroupBox(QStringLiteral("Encrypt Data With Password"), this), QRect(148, 155, 148, 49));
    addControl(0,
               makeStatic(QStringLiteral("Do not edit image using any image editor after you encrypt & hide your data."),
                          Qt::AlignLeft, this),
               QRect(153, 214, 138, 18));
    addControl(0, new QGroupBox(QStringLiteral("Important Note:"), this), QRect(148, 206, 148, 49));
    addControl(IDC_NOTE, makeStatic(QStringLiteral(".............."), Qt::AlignLeft, this), QRect(153, 232, 138, 19));

    // In the free strip at the bottom left, level with "Hide Now"; last in
    // the tab order so every other control keeps its place.
    m_checkStrong = new QCheckBox(QStringLiteral("Use strong encryption"), this);
    addControl(IDC_STRONG, m_checkStrong, QRect(10, 273, 120, 10));
}

QString CDlgHideData::ReplaceNoteText()
{
    return QStringLiteral("Existing hidden data will be replaced by this new data, after you click 'Hide Now'");
}

QString CDlgHideData::StrongPasswordLengthText()
{
    return QStringLiteral("Please enter a password of at least 8 characters\nfor strong encryption (at most 1023 bytes)");
}

QString CDlgHideData::BrowseFilter()
{
    // "*" rather than "*.*": here file names need not contain a dot.
    return QStringLiteral("All Files(*.*) (*)");
}

bool CDlgHideData::OnInitDialog()
{
    TkDialog::OnInitDialog();
    SetDlgItemText(IDC_TEXT, m_strText);
    EnableDlgItem(IDC_FILE_PATH, false);
    EnableDlgItem(IDC_BROWSE, false);
    EnableDlgItem(IDC_TEXT, true);
    m_bHideFile = 0;
    SetDlgItemText(IDC_NOTE, m_bHasHiddenData == 1 ? ReplaceNoteText() : QString());
    m_checkStrong->setChecked(ChoiceOfCipher(m_cipher).strongBoxTicked);
    // Without a decoded picture the preview simply shows its text.
    m_preview->setImage(m_pPicture.get());
    return true;
}

void CDlgHideData::SetPicture(std::shared_ptr<const CDibImage> picture)
{
    m_pPicture = std::move(picture);
    m_preview->setImage(m_pPicture.get());
}

void CDlgHideData::OnHideAFile()
{
    const bool checked = m_checkHideFile->isChecked();
    EnableDlgItem(IDC_FILE_PATH, checked);
    EnableDlgItem(IDC_BROWSE, checked);
    EnableDlgItem(IDC_TEXT, !checked);
    m_bHideFile = checked ? 1 : 0;
}

void CDlgHideData::OnCommand(int id)
{
    if (id == IDC_BROWSE)
        OnBrowse();
}

void CDlgHideData::OnBrowse()
{
    const QString path = ChooseFileToHide(BrowseFilter());
    if (!path.isEmpty())
        SetDlgItemText(IDC_FILE_PATH, path);
}

QString CDlgHideData::ChooseFileToHide(const QString& nameFilter)
{
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilter);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QString CDlgHideData::textBoxContent() const
{
    // Every line break in the box -- Enter starts a new block, Shift+Enter
    // puts in a line separator -- comes out as CR LF, as a Windows edit control
    // gives it: carriers made there hold their texts so, and every reader
    // shows CR LF as one line break. The raw text keeps the rest as typed
    // (no-break spaces included).
    const QString lineBreak = QStringLiteral("\r\n");
    QString text = m_editText->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, lineBreak);
    text.replace(QChar::LineSeparator, lineBreak);
    return text;
}

void CDlgHideData::OnOK()
{
    m_strText = TrimWhiteSpace(textBoxContent());
    m_strFilePath = TrimWhiteSpace(GetDlgItemText(IDC_FILE_PATH));
    m_strPassword = TrimWhiteSpace(GetDlgItemText(IDC_PASSWORD));
    const QString confirmation = TrimWhiteSpace(GetDlgItemText(IDC_CONFIRM));

    const CipherChoice& choice = ChoiceOfStrongBox(m_checkStrong->isChecked());
    const auto length = m_strPassword.toUtf8().size();
    if (length < choice.minPasswordBytes || length > choice.maxPasswordBytes) {
        TkMessageBox(choice.lengthMessage(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (m_strPassword != confirmation) {
        TkMessageBox(QStringLiteral("Password confirmation failed.\nPlease enter same passwords in both boxes"),
                     MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_cipher = choice.cipher;
    TkDialog::OnOK();
}

void CDlgHideData::keyPressEvent(QKeyEvent* event)
{
    // The default command is IDOK even though "Hide Now" is not drawn as the
    // default button; the text box keeps Enter for line breaks.
    if (HandleDialogEnterKey(event, focusWidget(), [this] { OnOK(); }))
        return;
    TkDialog::keyPressEvent(event);
}
