/*
 * Builds the main toolbar from a fixed list of command numbers, where zero means a separator, and
 * binds each button to its command through the shared binder. Each button's widget gets an event
 * filter that turns pointer enter and leave into prompt signals for the status bar. The same
 * filter swallows status tips and suppresses empty tooltips. LoadToolBar must run before the
 * filter can map a button to its command, since it stores the binder the filter reads.
 */
#include "app/main_toolbar.h"

#include "app/app_resources.h"
#include "app/command_strings.h"
#include "framework/command_actions.h"
#include "framework/command_ids.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>

namespace {
// Each button is 7 pixels wider and higher than its image.
constexpr QSize kButtonSize(kToolbarImageSize.width() + 7, kToolbarImageSize.height() + 7);

// The button's name for accessibility tools; never shown as a tooltip.
QString ButtonName(int id)
{
    switch (id) {
    case ID_FILE_OPEN: return QStringLiteral("Open");
    case ID_HIDE_DATA: return QStringLiteral("Hide Data In Image");
    case ID_RETRIEVE_DATA: return QStringLiteral("Retrieve Hidden Data");
    case ID_REMOVE_DATA: return QStringLiteral("Remove Hidden Data");
    case ID_HELP_CONTENT: return QStringLiteral("Open Help Content");
    default: return {};
    }
}
} // namespace

CMainToolBar::CMainToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("toolBar"));
    setWindowTitle(QStringLiteral("Standard"));
    setMovable(true);        // the gripper
    setFloatable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
    setIconSize(kToolbarImageSize);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContentsMargins(0, 0, 0, 0);
}

// Built once on first call and shared. The zeros are read as separators by LoadToolBar.
const QList<int>& CMainToolBar::ButtonLayout()
{
    static const QList<int> layout = {ID_FILE_OPEN, 0, ID_HIDE_DATA, ID_RETRIEVE_DATA, ID_REMOVE_DATA, 0, ID_HELP_CONTENT};
    return layout;
}

// Returns false at the first missing image or button widget. Buttons added before that point stay
// on the bar.
bool CMainToolBar::LoadToolBar(CommandActionBinder& binder)
{
    // Stored before any button gets the filter, so eventFilter can always resolve a command once a
    // button exists.
    m_pBinder = &binder;
    for (const int id : ButtonLayout()) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        const QIcon image = LoadToolbarImage(id);
        if (image.isNull())
            return false;
        auto* action = new QAction(image, ButtonName(id), this);
        action->setToolTip(CommandTip(id));
        action->setStatusTip(CommandPrompt(id));
        addAction(action);
        binder.bind(action, id);
        // The button widget exists only after addAction, so its size and filter are set here.
        QWidget* button = widgetForAction(action);
        if (!button)
            return false;
        button->setFixedSize(kButtonSize);
        if (auto* toolButton = qobject_cast<QToolButton*>(button))
            toolButton->setAutoRaise(true);  // flat until the pointer is over it
        button->installEventFilter(this);
    }
    return true;
}

bool CMainToolBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button || !m_pBinder)
        return QToolBar::eventFilter(watched, event);
    // The command comes from the button's default action, which is the action added in
    // LoadToolBar.
    const int id = m_pBinder->commandId(button->defaultAction());
    switch (event->type()) {
    case QEvent::Enter:
        // Emitted even when the prompt is empty, so a button without a prompt blanks the pane.
        emit promptHovered(CommandPrompt(id));
        break;
    case QEvent::Leave:
        emit promptLeft();
        break;
    case QEvent::ToolTip:
        // Qt would fall back to the button's text; a command without a
        // tooltip shows none.
        if (CommandTip(id).isEmpty())
            return true;
        break;
    case QEvent::StatusTip:
        return true;  // the prompt goes through promptHovered instead
    default:
        break;
    }
    return QToolBar::eventFilter(watched, event);
}
