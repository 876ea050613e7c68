/*
 * Runs the program's start-up and shut-down and handles the commands that need no open image.
 * InitInstance creates the document template, connects its pathOpened signal to the recent-file
 * list, loads the main frame and registers it for message boxes, then opens any files passed in.
 * ExitInstance undoes this in reverse order and saves the recent list; m_bStarted makes it act
 * only once. Commands reach the handlers through the static map in GetCommandMap, and the file
 * dialog, desktop URLs and messages go through m_ui.
 */
#include "app/tavrisk_app.h"

#include "app/command_strings.h"
#include "app/doc_template.h"
#include "app/help_page.h"
#include "app/main_frame.h"
#include "dialogs/dlg_about.h"
#include "dialogs/maker_site.h"
#include "document/document_user_interface.h"
#include "document/tavrisk_doc.h"
#include "framework/command_ids.h"
#include "framework/desktop_opener.h"
#include "framework/file_filter.h"
#include "framework/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

CTavriskApp::CTavriskApp(IDocumentUserInterface& ui, QObject* parent) : QObject(parent), m_ui(ui) {}

CTavriskApp::~CTavriskApp()
{
    // Returns at once unless InitInstance got as far as setting m_bStarted, so destroying an app
    // that never started writes nothing back.
    ExitInstance();
}

bool CTavriskApp::InitInstance(const QStringList& filesToOpen)
{
    QCoreApplication::setApplicationName(ApplicationName());

    // The settings key and the recent-file list (four entries).
    m_recentFiles.ReadList();

    m_pDocTemplate = std::make_unique<CDocTemplate>(m_ui);
    // Every path the template reports as opened lands in the recent list, whether it came from
    // Open, the command line or a recent entry.
    connect(m_pDocTemplate.get(), &CDocTemplate::pathOpened, this,
            [this](const QString& path) { m_recentFiles.Add(path); });

    m_pMainWnd = std::make_unique<CMainFrame>(*m_pDocTemplate, *this);
    // On failure m_bStarted stays false, so the later ExitInstance neither closes a window nor
    // writes the recent-file list.
    if (!m_pMainWnd->LoadFrame()) {
        m_pMainWnd.reset();
        return false;
    }
    SetMessageBoxMainWindow(m_pMainWnd.get());
    // Only from here on will ExitInstance do its shut-down work.
    m_bStarted = true;

    // The desktop hands files to a program on its command line ("Open With",
    // a double click): each opens as if chosen with Open. No empty document
    // is made when none is named.
    for (const QString& path : filesToOpen)
        OpenDocumentFile(path);

    m_pMainWnd->show();
    return true;
}

int CTavriskApp::ExitInstance()
{
    if (!m_bStarted)
        return 0;
    m_bStarted = false;
    // The frame is closed and unregistered from message boxes before it is destroyed, and it goes
    // before the template because it was built holding a reference to it.
    if (m_pMainWnd) {
        m_pMainWnd->close();
        SetMessageBoxMainWindow(nullptr);
        m_pMainWnd.reset();
    }
    m_pDocTemplate.reset();
    m_recentFiles.WriteList();
    return 0;
}

CTavriskDoc* CTavriskApp::OpenDocumentFile(const QString& path)
{
    // Yields nullptr before InitInstance has made the template, and for an empty path such as a
    // cancelled dialog.
    if (!m_pDocTemplate || path.isEmpty())
        return nullptr;
    return m_pDocTemplate->OpenDocumentFile(path);
}

QString CTavriskApp::OpenFileFilter()
{
    return QStringLiteral("JPEG Files(*.jpg;*.jpeg)|*.jpg; *.jpeg|Gif Files (*.gif)|*.gif|BMP Files (*.bmp)|*.bmp||");
}

QString CTavriskApp::HelpPagePath()
{
    return FindHelpPage(QCoreApplication::applicationDirPath());
}

const CommandMap& CTavriskApp::GetCommandMap() const
{
    // Built once on first use and chained to the base target's map; the whole recent-file ID range
    // shares one handler, which gets the ID and subtracts ID_FILE_MRU_FIRST.
    static const CommandMap map = CommandMap(&CCmdTarget::GetCommandMap())
        .on(ID_APP_ABOUT, &CTavriskApp::OnAppAbout)
        .on(ID_FILE_NEW, &CTavriskApp::OnFileNew)
        .on(ID_FILE_OPEN, &CTavriskApp::OnFileOpen)
        .on(ID_HELP_CONTENT, &CTavriskApp::OnHelpContent)
        .on(ID_GO_TO_WEB_SITE, &CTavriskApp::OnGoToWebSite)
        .on(ID_APP_EXIT, &CTavriskApp::OnAppExit)
        .onRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CTavriskApp::OnOpenRecentFile)
        .onUpdateRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CTavriskApp::OnUpdateRecentFileMenu);
    return map;
}

void CTavriskApp::OnAppAbout()
{
    CAboutDlg about(m_pMainWnd.get());
    about.DoModal();
}

void CTavriskApp::OnFileNew()
{
    if (m_pDocTemplate)
        m_pDocTemplate->OpenNewDocument();
}

void CTavriskApp::OnFileOpen()
{
    // JPEG first, so it is the filter the dialog starts with; no entry for
    // all files.
    const QString path = m_ui.AskForOpenFile(QString(), QtFileDialogFilter(OpenFileFilter()));
    if (path.isEmpty())
        return;
    OpenDocumentFile(path);
}

void CTavriskApp::OnHelpContent()
{
    OpenOnDesktop(QUrl::fromLocalFile(HelpPagePath()), QStringLiteral("the help page"));
}

void CTavriskApp::OnGoToWebSite()
{
    OpenOnDesktop(QUrl(QString::fromLatin1(kMakerWebSiteUrl)), QStringLiteral("the web site"));
}

void CTavriskApp::OpenOnDesktop(const QUrl& url, const QString& subject)
{
    // The desktop may report a failure after this returns, when the program
    // it started for the URL gives up.
    const QPointer<CTavriskApp> self(this);
    m_ui.OpenUrl(url, [self, url, subject](OpenUrlFailure failure) {
        if (self)
            self->m_ui.ShowMessage(OpenUrlFailureText(subject, url, failure), MB_OK);
    });
}

void CTavriskApp::OnAppExit()
{
    // Only closes the window; the rest of the shut-down is left to ExitInstance.
    if (m_pMainWnd)
        m_pMainWnd->close();
}

void CTavriskApp::OnOpenRecentFile(int id)
{
    const int index = id - ID_FILE_MRU_FIRST;
    const QString path = m_recentFiles.at(index);
    if (path.isEmpty())
        return;
    // An entry that no longer opens is dropped from the list, so the menu stops offering it.
    if (!OpenDocumentFile(path))
        m_recentFiles.Remove(index);
}

void CTavriskApp::OnUpdateRecentFileMenu(CCmdUI& ui)
{
    const int index = ui.id() - ID_FILE_MRU_FIRST;
    // With an empty list the first slot stays as a disabled "Recent File" placeholder. Without it
    // the submenu would be empty.
    if (m_recentFiles.count() == 0 && index == 0) {
        ui.SetText(QStringLiteral("Recent File"));
        ui.Enable(false);
        return;
    }
    // Slots past the list's end are taken out of the menu; with two files, indices 0 and 1 show
    // and the rest are removed.
    if (index >= m_recentFiles.count()) {
        ui.RemoveFromMenu();
        ui.Enable(false);
        return;
    }
    // Display names are made relative to the current folder before numbering.
    ui.SetText(RecentFileMenuText(index, m_recentFiles.GetDisplayName(index, QDir::currentPath())));
    ui.Enable(true);
}
