#pragma once
// Enter in a dialog, as on the original platform: a focused push button takes
// the key and is clicked; anywhere else the dialog's default command runs,
// whether or not a button is drawn as the default one. Controls that want
// Enter themselves (a multi-line edit) accept it before it reaches the dialog.

#include <functional>

class QKeyEvent;
class QWidget;

// Returns true when the event was Enter/Return and has been handled.
bool HandleDialogEnterKey(QKeyEvent* event, QWidget* focusWidget,
                          const std::function<void()>& runDefaultCommand);
