#pragma once
// CTavriskApp: starts the program and shuts it down, owns the one document
// template and the main window, keeps the recent-file list, and handles the
// commands that belong to no image: open, new, the recent files, the help
// page, the maker's web site, About and Exit.
//
// Every dialog, message and URL goes through the IDocumentUserInterface it is
// given: the real widgets in the program, a scripted double in tests.

#include "app/recent_file_list.h"
#include "framework/cmd_target.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <memory>

class CDocTemplate;
class CMainFrame;
class CTavriskDoc;
class IDocumentUserInterface;

class CTavriskApp : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    explicit CTavriskApp(IDocumentUserInterface& ui, QObject* parent = nullptr);
    ~CTavriskApp() override;

    // Start-up: settings and recent files, the template, the main window,
    // then each of filesToOpen (the files named on the command line) opened
    // as if chosen with Open, and the main window shown. False when the
    // program is to end at once.
    bool InitInstance(const QStringList& filesToOpen = {});
    // Shut-down after the main window has closed: writes the recent-file list
    // back. Safe to call more than once; the destructor calls it too.
    int ExitInstance();

    CMainFrame* GetMainFrame() const { return m_pMainWnd.get(); }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    CRecentFileList& GetRecentFileList() { return m_recentFiles; }

    // Opens path as the framework does (an open document is activated);
    // nullptr when it failed.
    CTavriskDoc* OpenDocumentFile(const QString& path);

    // The open dialog's filter, written the platform's way.
    static QString OpenFileFilter();
    // "TKHelp.htm" beside the program, or in its installed data folder.
    static QString HelpPagePath();

    const CommandMap& GetCommandMap() const override;
    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnHelpContent();
    void OnGoToWebSite();
    void OnAppExit();
    void OnOpenRecentFile(int id);
    void OnUpdateRecentFileMenu(CCmdUI& ui);

private:
    // Hands url to the desktop; a failure is reported naming subject ("the
    // help page"), the file or address, and what is missing.
    void OpenOnDesktop(const QUrl& url, const QString& subject);

    IDocumentUserInterface& m_ui;
    CRecentFileList m_recentFiles;
    std::unique_ptr<CDocTemplate> m_pDocTemplate;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    bool m_bStarted = false;
};
