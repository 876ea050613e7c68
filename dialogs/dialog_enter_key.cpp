/*
 * Turns an unmodified Enter or Return into a click on the focused enabled button, or else runs the
 * dialog's default command.
 */
#include "dialogs/dialog_enter_key.h"

#include <QKeyEvent>
#include <QPushButton>

bool HandleDialogEnterKey(QKeyEvent* event, QWidget* focusWidget,
                          const std::function<void()>& runDefaultCommand)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // The keypad bit is dropped, so the keypad's Enter counts as plain Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    event->accept();
    auto* button = qobject_cast<QPushButton*>(focusWidget);
    if (button && button->isEnabled())
        button->click();
    else
        runDefaultCommand();
    return true;
}
