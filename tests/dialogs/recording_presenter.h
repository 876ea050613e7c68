/*
 * Replaces the process-wide message box presenter for its lifetime, answering each request with
 * IDOK and recording it; the destructor puts back whichever presenter it displaced, so nested
 * instances must be destroyed in reverse order of creation.
 */
#pragma once
// Answers every message box with OK and keeps what it would have shown.

#include "framework/message_box.h"

#include <QList>

class RecordingPresenter : public IMessageBoxPresenter {
public:
    RecordingPresenter() { m_previous = SetMessageBoxPresenter(this); }
    ~RecordingPresenter() override { SetMessageBoxPresenter(m_previous); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    int present(const MessageBoxRequest& request) override
    {
        requests.append(request);
        return IDOK;
    }

    // Only the text of each recorded request, in the order presented.
    QStringList texts() const
    {
        QStringList list;
        for (const MessageBoxRequest& r : requests)
            list.append(r.text);
        return list;
    }

    QList<MessageBoxRequest> requests;

private:
    IMessageBoxPresenter* m_previous = nullptr;
};
