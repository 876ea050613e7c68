#pragma once
// Holds pictures' decodes back for as long as a test needs to look at a
// window before its picture is ready: the global thread pool, where they run,
// is left one thread, taken by a task that waits until release(). Decodes
// started meanwhile wait their turn behind it, in order.

#include <QSemaphore>
#include <QThreadPool>

class HeldDecodes {
public:
    HeldDecodes() : m_maxThreads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->waitForDone();  // no earlier decode may end while held
        pool->setMaxThreadCount(1);
        pool->start([this] { m_gate.acquire(); });
    }
    ~HeldDecodes()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_maxThreads);
    }
    HeldDecodes(const HeldDecodes&) = delete;
    HeldDecodes& operator=(const HeldDecodes&) = delete;

    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.release();
    }

private:
    QSemaphore m_gate;
    int m_maxThreads;
    bool m_released = false;
};
