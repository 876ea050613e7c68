/*
 * A presenter that installs itself while it lives, records each box with the override-cursor depth
 * of that moment, and answers from a queue of IDs taken in order. Unscripted boxes are always
 * collected in m_failures, whether or not the running test is also failed.
 */
#include "framework/testing/scripted_message_box.h"

#include "framework/wait_cursor.h"

#include <QTest>

ScriptedMessageBoxPresenter::ScriptedMessageBoxPresenter()
    : m_previous(SetMessageBoxPresenter(this))
{
}

ScriptedMessageBoxPresenter::~ScriptedMessageBoxPresenter()
{
    SetMessageBoxPresenter(m_previous);
}

QList<MessageBoxRequest> ScriptedMessageBoxPresenter::requests() const
{
    QList<MessageBoxRequest> all;
    for (const RecordedMessageBox& box : m_boxes)
        all.append(box.request);
    return all;
}

QStringList ScriptedMessageBoxPresenter::texts() const
{
    QStringList all;
    for (const RecordedMessageBox& box : m_boxes)
        all.append(box.request.text);
    return all;
}

void ScriptedMessageBoxPresenter::clear()
{
    m_answers.clear();
    m_boxes.clear();
    m_failures.clear();
}

int ScriptedMessageBoxPresenter::present(const MessageBoxRequest& request)
{
    RecordedMessageBox box;
    box.request = request;
    box.overrideCursorDepth = OverrideCursorDepth();
    // The check is made on the resolved button set, so an OK-only box never consumes a scripted
    // answer, and queued answers wait for the next box that offers a choice.
    if (request.buttons == MB_OK) {
        box.answer = IDOK;
    } else if (!m_answers.isEmpty()) {
        box.answer = m_answers.takeFirst();
    } else {
        const QString failure = QStringLiteral("unscripted message box: \"%1\"").arg(request.text);
        m_failures.append(failure);
        if (m_failTest)
            QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
        // With no answer, the box is treated as cancelled.
        box.answer = IDCANCEL;
    }
    m_boxes.append(box);
    return box.answer;
}
