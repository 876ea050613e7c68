#pragma once
// Shared pieces of the application tests: pictures written by the tests
// themselves, a private settings folder, and an application started against
// a scripted user interface.

#include "app/tavrisk_app.h"
#include "document/testing/scripted_document_user_interface.h"

#include <QColor>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class CMainFrame;
class QAction;

// A w x h picture of one colour, in the format the suffix names (jpg, bmp, gif).
bool WritePicture(const QString& path, int width, int height, const QColor& color);

// Points the settings store at a fresh temporary folder for this process.
void UseTemporarySettings(const QTemporaryDir& folder);

// The menu item of the menu shown now for command id (nullptr if none).
QAction* CurrentMenuItem(const CMainFrame& frame, int id);

// Triggers the menu item for id in the menu shown now; false if it is missing
// or greyed.
bool ChooseMenuItem(const CMainFrame& frame, int id);

// Lets deferred deletions and queued calls run.
void SettleEvents();

// Texts of a menu's items, separators as "-", hidden items left out.
QStringList MenuTexts(const CMainFrame& frame, int menuId, const QString& popupTitle);

// An application started against ui, for one test.
struct StartedApp {
    explicit StartedApp(ScriptedDocumentUserInterface& ui);
    ~StartedApp();

    CTavriskApp& app() { return *m_app; }
    CMainFrame& frame();

    std::unique_ptr<CTavriskApp> m_app;
};
