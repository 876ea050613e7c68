/*
 * Finds a newly shown modal window by polling from timers, so a test can act inside the window's
 * nested event loop. ActOnNextModal notes the modal widget up now and starts poll, which re-arms
 * itself.
 */
#include "framework/testing/modal_helpers.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kPollIntervalMs = 10;
constexpr int kMaxPolls = 500;

void poll(QPointer<QWidget> before, std::function<void(QWidget*)> action, int pollsLeft)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != before && modal->isVisible()) {
        action(modal);
        return;
    }
    if (pollsLeft == 0) {
        QTest::qFail("no modal window came up", __FILE__, __LINE__);
        return;
    }
    // Each retry is a new single-shot timer, which the modal window's own loop runs; 500 polls 10
    // ms apart give about five seconds.
    QTimer::singleShot(kPollIntervalMs, qApp, [before, action = std::move(action), pollsLeft]() mutable {
        poll(before, std::move(action), pollsLeft - 1);
    });
}

} // namespace

void ClickAtCentre(QWidget* control)
{
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      control->mapTo(window, control->rect().center()));
}

void ActOnNextModal(std::function<void(QWidget* modal)> action)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QTimer::singleShot(0, qApp, [before, action = std::move(action)]() mutable {
        poll(before, std::move(action), kMaxPolls);
    });
}
