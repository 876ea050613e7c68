#pragma once
// Acting on a modal window from inside a test: schedule the action, then start
// what shows the window (DoModal, TkMessageBox, a file dialog). The action
// runs once the window is up, inside its nested loop, and should close it.
// Also: clicking a control as a user does, and counting windows shown.
//
//   ActOnNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
//   QCOMPARE(dialog.DoModal(), IDCANCEL);

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <functional>

// Runs action with QApplication::activeModalWidget() once there is one that
// differs from the one up now (so nested boxes over a dialog are found).
// Fails the running test if none comes within about five seconds of polling
// (a safety net that keeps a broken test from waiting for the ctest timeout).
void ActOnNextModal(std::function<void(QWidget* modal)> action);

// Typed convenience: the next modal window as T (nullptr if it is not one).
template <class T>
void ActOnNextModalAs(std::function<void(T* modal)> action)
{
    ActOnNextModal([action = std::move(action)](QWidget* modal) { action(qobject_cast<T*>(modal)); });
}

// A press and release of the left button at control's centre, sent to its
// window in the window's coordinates, so that Qt finds the receiver as it does
// for a real click.
void ClickAtCentre(QWidget* control);

// Counts the windows of type T that are shown while it lives.
template <class T>
class ShownWindowCounter : public QObject {
public:
    ShownWindowCounter() { qApp->installEventFilter(this); }
    ~ShownWindowCounter() override { qApp->removeEventFilter(this); }
    int shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<T*>(watched))
            ++m_shown;
        return false;
    }

private:
    int m_shown = 0;
};
