/*
 * Helpers the application tests share: writing a picture, redirecting settings to a temporary
 * folder, finding and triggering menu items by command id, draining pending events, and owning an
 * application for one test. StartedApp initialises the application when built; on destruction it
 * destroys it and then settles events, so deletions deferred during shutdown run before the next
 * test.
 */
#include "app_test_support.h"

#include "app/main_frame.h"
#include "framework/command_actions.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QSettings>
#include <QTest>

bool WritePicture(const QString& path, int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    // With no format given, Qt picks it from the suffix; 100 is the highest quality, which matters
    // only for lossy formats.
    return image.save(path, nullptr, 100);
}

void UseTemporarySettings(const QTemporaryDir& folder)
{
    // Both formats are redirected, so either store writes only into the test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

QAction* CurrentMenuItem(const CMainFrame& frame, int id)
{
    return frame.menuItem(frame.currentMenuId(), id);
}

bool ChooseMenuItem(const CMainFrame& frame, int id)
{
    // The binder is refreshed first so the item's enabled and visible states are current when
    // checked.
    frame.binder().refresh();
    QAction* item = CurrentMenuItem(frame, id);
    if (!item || !item->isEnabled() || !item->isVisible())
        return false;
    item->trigger();
    return true;
}

void SettleEvents()
{
    QCoreApplication::processEvents();
    // processEvents does not deliver deferred deletions, so they are sent explicitly; the second
    // pass runs whatever those deletions queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QStringList MenuTexts(const CMainFrame& frame, int menuId, const QString& popupTitle)
{
    QStringList texts;
    QMenu* menu = frame.popup(menuId, popupTitle);
    if (!menu)
        return {QStringLiteral("<no such menu>")};
    for (QAction* action : menu->actions())
        if (action->isVisible())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

StartedApp::StartedApp(ScriptedDocumentUserInterface& ui) : m_app(std::make_unique<CTavriskApp>(ui))
{
    // qFail records the failure but does not leave the constructor, so the application stays owned
    // and is destroyed as usual.
    if (!m_app->InitInstance())
        QTest::qFail("InitInstance failed", __FILE__, __LINE__);
}

StartedApp::~StartedApp()
{
    // The application goes first, then the events its teardown posted are drained.
    m_app.reset();
    SettleEvents();
}

CMainFrame& StartedApp::frame()
{
    return *m_app->GetMainFrame();
}
