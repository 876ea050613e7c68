#pragma once
// The wait cursor: an application override cursor shown while files are read,
// built and written. CWaitCursor is a scope guard, so the arrow is back at the
// end of a command whatever the path out (return, early exit, exception).
// Dialogs and message boxes lift every override cursor while they are up
// (OverrideCursorLift) and put it back afterwards.

#include <QCursor>
#include <QList>

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Shows the wait cursor again if it was taken away (it is not after a
    // lift, which restores it; kept for callers that ended it by hand).
    void Restore();
    // Ends the wait cursor before the scope ends; the destructor then does nothing.
    void End();

private:
    bool m_active = false;
};

// Takes every override cursor off while it lives and puts the same stack back
// (same shapes, same order) when it ends.
class OverrideCursorLift {
public:
    OverrideCursorLift();
    ~OverrideCursorLift();
    OverrideCursorLift(const OverrideCursorLift&) = delete;
    OverrideCursorLift& operator=(const OverrideCursorLift&) = delete;

    int liftedCount() const { return static_cast<int>(m_lifted.size()); }

private:
    QList<QCursor> m_lifted;  // top of the stack first
};

// How many override cursors are stacked right now (0: the normal arrow).
int OverrideCursorDepth();

// True when no override cursor is left: what every command must end with.
inline bool NoOverrideCursor() { return OverrideCursorDepth() == 0; }
