/*
 * Turns a message text and a type word into a box shown by whichever presenter is installed.
 * TkMessageBox resolves owner, caption and icon through ResolveMessageBox, lifts any wait cursor,
 * and hands the request to the current presenter. By default that presenter is the file-level
 * QtMessageBoxPresenter, which maps the button-set code to Qt standard buttons and maps the
 * pressed button back to an ID value. The owner is the active modal widget if there is one, else
 * the registered main window, else a visible QMainWindow, else the active window.
 */
#include "framework/message_box.h"

#include "framework/wait_cursor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <vector>

namespace {

class QtMessageBoxPresenter : public IMessageBoxPresenter {
public:
    int present(const MessageBoxRequest& request) override
    {
        QMessageBox box(request.owner);
        box.setWindowTitle(request.caption);
        // Texts carry file names from the disk and from carriers: shown as
        // written, never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(request.text);
        switch (request.icon) {
        case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        // Any icon value outside the four named ones, 0 included, shows no icon.
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        // Each entry pairs a Qt button with the ID returned for it. The first entry also becomes
        // the default button, so MB_YESNO defaults to Yes.
        struct Choice { QMessageBox::StandardButton button; int id; };
        std::vector<Choice> choices;
        switch (request.buttons) {
        case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        // Unknown button codes fall back to a single OK, as MB_OK does.
        default: choices = {{QMessageBox::Ok, IDOK}}; break;
        }
        QMessageBox::StandardButtons buttons;
        for (const Choice& c : choices)
            buttons |= c.button;
        box.setStandardButtons(buttons);
        box.setDefaultButton(choices.front().button);
        const int pressed = box.exec();
        // The pressed button is translated back through the same table that built the box.
        for (const Choice& c : choices)
            if (pressed == c.button)
                return c.id;
        // Escape or the close box: Cancel where there is one, else the only button.
        for (const Choice& c : choices)
            if (c.id == IDCANCEL || c.id == IDNO)
                return c.id;
        // Example: MB_ABORTRETRYIGNORE has neither Cancel nor No, so Escape or the close box
        // answers IDABORT.
        return choices.front().id;
    }
};

// g_presenter is never null: SetMessageBoxPresenter replaces nullptr with this built-in presenter.
QtMessageBoxPresenter g_qtPresenter;
IMessageBoxPresenter* g_presenter = &g_qtPresenter;

// The QPointer turns null when the main window is destroyed, so MessageBoxOwner then falls through
// to the other candidates.
QPointer<QWidget> g_mainWindow;

} // namespace

void SetMessageBoxMainWindow(QWidget* mainWindow)
{
    g_mainWindow = mainWindow;
}

QWidget* MessageBoxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (g_mainWindow)
        return g_mainWindow;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QMainWindow") && top->isVisible())
            return top;
    // This can be nullptr when no window is active, and the box then has no parent.
    return QApplication::activeWindow();
}

IMessageBoxPresenter* SetMessageBoxPresenter(IMessageBoxPresenter* presenter)
{
    // The built-in presenter is reported as nullptr, so handing the returned value back restores
    // exactly what was installed before, including the built-in one; nested installers undo in
    // order.
    IMessageBoxPresenter* previous = g_presenter == &g_qtPresenter ? nullptr : g_presenter;
    g_presenter = presenter ? presenter : &g_qtPresenter;
    return previous;
}

QString MessageBoxCaption()
{
    return QStringLiteral("Tavrisk");
}

MessageBoxRequest ResolveMessageBox(const QString& text, unsigned type)
{
    MessageBoxRequest request;
    request.owner = MessageBoxOwner();
    request.caption = MessageBoxCaption();
    request.text = text;
    // Example: MB_YESNO | MB_ICONQUESTION splits into buttons MB_YESNO and icon MB_ICONQUESTION.
    request.buttons = type & MB_TYPEMASK;
    request.icon = type & MB_ICONMASK;
    // Example: MB_OKCANCEL with no icon gets MB_ICONEXCLAMATION, while MB_RETRYCANCEL and
    // MB_ABORTRETRYIGNORE keep no icon.
    if (request.icon == 0) {
        switch (request.buttons) {
        case MB_OK: case MB_OKCANCEL: case MB_YESNO: case MB_YESNOCANCEL:
            request.icon = MB_ICONEXCLAMATION;
            break;
        default: break;
        }
    }
    return request;
}

int TkMessageBox(const QString& text, unsigned type)
{
    // The request is resolved by the same routine that test doubles call, so a scripted presenter
    // records what the real box would show.
    const MessageBoxRequest request = ResolveMessageBox(text, type);
    // The arrow is back while the user reads the box; the caller's wait cursor
    // (if any) returns afterwards.
    const OverrideCursorLift lift;
    return g_presenter->present(request);
}
