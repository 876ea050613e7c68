#pragma once
// The application's one message-box routine. Every message of the program goes
// through TkMessageBox: caption "Tavrisk", owner = the active modal dialog or
// else the main window, and the icon rule (a box with OK, OK/Cancel, Yes/No or
// Yes/No/Cancel whose caller names no icon shows the exclamation icon).
// Tests install a presenter to answer boxes without showing them.

#include <QString>

class QWidget;

// Button sets, icons and answers keep the numbers of the original platform so
// that callers and tests speak one language.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// A message box after the rules are applied: what the user would see.
struct MessageBoxRequest {
    QWidget* owner = nullptr;
    QString caption;
    QString text;
    unsigned buttons = MB_OK;  // one of the MB_ button sets
    unsigned icon = 0;         // effective MB_ICON value, 0 for none
};

class IMessageBoxPresenter {
public:
    virtual ~IMessageBoxPresenter() = default;
    // Shows (or answers) the box and returns the IDxxx of the button pressed.
    virtual int present(const MessageBoxRequest& request) = 0;
};

// Installs the presenter every message box goes through; nullptr restores the
// real one (QMessageBox). Returns the presenter that was installed before.
IMessageBoxPresenter* SetMessageBoxPresenter(IMessageBoxPresenter* presenter);

// The caption every box carries: the application name.
QString MessageBoxCaption();

// The window that owns boxes while no modal dialog is up. The main window
// registers itself; without one, a visible QMainWindow or the active window
// is taken. nullptr clears it.
void SetMessageBoxMainWindow(QWidget* mainWindow);

// The owner a box shown now would get: the active modal dialog, else the main window.
QWidget* MessageBoxOwner();

// The box a call TkMessageBox(text, type) shows, after the caption, owner and
// icon rules: for presenters and test doubles that must see what the user would.
MessageBoxRequest ResolveMessageBox(const QString& text, unsigned type);

// Applies the caption, owner and icon rules and shows the box. Any wait cursor
// is lifted while the box is up. Returns the IDxxx of the button pressed.
int TkMessageBox(const QString& text, unsigned type = MB_OK);
