#include "framework/wait_cursor.h"

#include <QGuiApplication>

CWaitCursor::CWaitCursor()
{
    Restore();
}

CWaitCursor::~CWaitCursor()
{
    End();
}

void CWaitCursor::Restore()
{
    if (m_active)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_active = true;
}

void CWaitCursor::End()
{
    if (!m_active)
        return;
    m_active = false;
    // Someone may have cleared the stack by hand; popping an empty stack is
    // harmless in Qt, but say nothing and leave it at the arrow.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

OverrideCursorLift::OverrideCursorLift()
{
    while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        m_lifted.append(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
}

OverrideCursorLift::~OverrideCursorLift()
{
    // Push back bottom first so the stack reads as before.
    for (auto it = m_lifted.crbegin(); it != m_lifted.crend(); ++it)
        QGuiApplication::setOverrideCursor(*it);
}

int OverrideCursorDepth()
{
    // Qt offers no depth query: count by lifting and putting back.
    const OverrideCursorLift lift;
    return lift.liftedCount();
}
