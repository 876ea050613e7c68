#pragma once
// The main window's toolbar (resource 128): open, gap, hide, retrieve,
// remove, gap, help; 65 x 35 images on flat 72 x 42 buttons, a gripper,
// dockable at any side of the main window and able to float. A button's
// tooltip and status prompt come from its command's string: only "Open" has
// a tooltip, and a button without a prompt blanks the status pane while the
// pointer is over it.

#include <QToolBar>

class CommandActionBinder;

inline constexpr int AFX_IDW_TOOLBAR = 59392;

class CMainToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CMainToolBar(QWidget* parent = nullptr);

    // Adds the buttons, bound to their commands through binder.
    bool LoadToolBar(CommandActionBinder& binder);

    // The buttons' commands in order, 0 for a separator.
    static const QList<int>& ButtonLayout();

signals:
    // The pointer entered a button: its prompt (may be empty).
    void promptHovered(const QString& prompt);
    void promptLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CommandActionBinder* m_pBinder = nullptr;
};
