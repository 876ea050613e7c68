#pragma once
// A message-box presenter for tests: records every box TkMessageBox would
// show (after the caption, owner and icon rules) and answers from a script.
// A box with only an OK button is answered IDOK without a script entry; any
// other box with the script empty fails the running test and answers IDCANCEL.
//
//   ScriptedMessageBoxPresenter boxes;   // installs itself, restores on exit
//   boxes.answer(IDYES);
//   ...
//   QCOMPARE(boxes.requests().at(0).text, "...");

#include "framework/message_box.h"

#include <QList>
#include <QString>
#include <QStringList>

struct RecordedMessageBox {
    MessageBoxRequest request;
    int overrideCursorDepth = 0;  // override cursors up while the box showed
    int answer = 0;
};

class ScriptedMessageBoxPresenter : public IMessageBoxPresenter {
public:
    ScriptedMessageBoxPresenter();
    ~ScriptedMessageBoxPresenter() override;
    ScriptedMessageBoxPresenter(const ScriptedMessageBoxPresenter&) = delete;
    ScriptedMessageBoxPresenter& operator=(const ScriptedMessageBoxPresenter&) = delete;

    void answer(int id) { m_answers.append(id); }

    const QList<RecordedMessageBox>& boxes() const { return m_boxes; }
    QList<MessageBoxRequest> requests() const;
    QStringList texts() const;
    qsizetype pendingAnswers() const { return m_answers.size(); }
    const QStringList& failures() const { return m_failures; }
    // Whether an unanswered call also fails the running test (default on;
    // only the double's own tests turn it off to look at failures()).
    void setFailTestOnProblem(bool fail) { m_failTest = fail; }
    void clear();

    int present(const MessageBoxRequest& request) override;

private:
    IMessageBoxPresenter* m_previous;
    QList<int> m_answers;
    QList<RecordedMessageBox> m_boxes;
    QStringList m_failures;
    bool m_failTest = true;
};
