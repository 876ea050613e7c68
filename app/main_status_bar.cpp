/*
 * Builds the status bar as one stretching prompt label followed by fixed-width lock-key panes. The
 * bar filters every event of the application, and key or activation events schedule a single
 * deferred lock-key query. The deferred call clears the pending flag, reads the key state and
 * writes each pane's text. The frame and toolbar drive the prompt pane through SetPrompt and
 * ShowIdle.
 */
#include "app/main_status_bar.h"

#include "app/command_strings.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

CTavriskStatusBar::CTavriskStatusBar(QWidget* parent) : QStatusBar(parent), m_pPrompt(new QLabel(this))
{
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(true);
    m_pPrompt->setObjectName(QStringLiteral("pane0"));
    m_pPrompt->setFrameShape(QFrame::NoFrame);  // the first pane has no border
    addWidget(m_pPrompt, 1);
    for (int i = 0; i < kIndicatorCount; ++i) {
        auto* pane = new QLabel(this);
        pane->setObjectName(QStringLiteral("pane%1").arg(i + 1));
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        // As wide as its text, whether the text shows or not.
        const int textWidth = pane->fontMetrics().horizontalAdvance(IndicatorName(i));
        // For example, text 30 pixels wide with a 1-pixel frame and no margin gives 30 + 2 + 0 + 6
        // = 38 pixels, the same whether the indicator is lit or blank.
        pane->setFixedWidth(textWidth + 2 * pane->frameWidth() + 2 * pane->margin() + 6);
        addPermanentWidget(pane);
        m_indicators[static_cast<std::size_t>(i)] = pane;
    }
    ShowIdle();
    UpdateIndicators();
    // Filtering qApp sees events sent to every object, so key presses are noticed whatever has the
    // focus. The destructor removes the filter again.
    qApp->installEventFilter(this);
}

CTavriskStatusBar::~CTavriskStatusBar()
{
    qApp->removeEventFilter(this);
}

void CTavriskStatusBar::SetPrompt(const QString& prompt)
{
    m_pPrompt->setText(prompt);
}

void CTavriskStatusBar::ShowIdle()
{
    m_pPrompt->setText(IdleStatusText());
}

QString CTavriskStatusBar::paneText(int pane) const
{
    if (pane == 0)
        return m_pPrompt->text();
    if (pane >= 1 && pane <= kIndicatorCount)
        return m_indicators[static_cast<std::size_t>(pane - 1)]->text();
    return {};
}

void CTavriskStatusBar::UpdateIndicators()
{
    // The flag is cleared first, so an event that arrives during the query can schedule a new one.
    m_bUpdateScheduled = false;
    SetLockKeyState(QueryLockKeyState());
}

void CTavriskStatusBar::SetLockKeyState(const std::optional<LockKeyState>& state)
{
    for (int i = 0; i < kIndicatorCount; ++i)
        m_indicators[static_cast<std::size_t>(i)]->setText(IndicatorText(i, state));
}

bool CTavriskStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ApplicationActivate:
    case QEvent::WindowActivate:
        // The filter only observes: it always passes the event on and never consumes it.
        ScheduleIndicatorUpdate();
        break;
    default:
        break;
    }
    return QStatusBar::eventFilter(watched, event);
}

void CTavriskStatusBar::ScheduleIndicatorUpdate()
{
    // One query for a burst of events (a key event reaches several objects).
    if (m_bUpdateScheduled)
        return;
    m_bUpdateScheduled = true;
    // A zero-delay timer runs once control returns to the event loop, after the whole burst has
    // been delivered.
    QTimer::singleShot(0, this, &CTavriskStatusBar::UpdateIndicators);
}
