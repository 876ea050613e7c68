#pragma once
// The main window's status bar: pane 0 shows "Ready" when idle and the prompt
// of the menu item or toolbar button under the pointer (blank for one without
// a prompt); panes 1 to 3 show CAP, NUM and SCRL while the lock key is on,
// each as wide as its text, blank when off or when the windowing system does
// not report the keys. The lock state is read again after keyboard input and
// when a window of the program gains activation (no polling timer).

#include "app/lock_keys.h"

#include <QStatusBar>

#include <array>

class QLabel;

inline constexpr int AFX_IDW_STATUS_BAR = 59393;

class CTavriskStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CTavriskStatusBar(QWidget* parent = nullptr);
    ~CTavriskStatusBar() override;

    // Pane 0.
    void SetPrompt(const QString& prompt);
    void ShowIdle();
    QString paneText(int pane) const;

    // Reads the lock keys now and updates panes 1 to 3.
    void UpdateIndicators();
    void SetLockKeyState(const std::optional<LockKeyState>& state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScheduleIndicatorUpdate();

    QLabel* m_pPrompt;
    std::array<QLabel*, kIndicatorCount> m_indicators{};
    bool m_bUpdateScheduled = false;
};
