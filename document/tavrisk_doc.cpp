// The image document: life cycle, title, command map and the pieces every
// command shares. The commands themselves live in doc_hide.cpp,
// doc_retrieve.cpp, doc_remove.cpp and doc_send_mail.cpp.

#include "document/tavrisk_doc.h"

#include "core/result.h"
#include "document/core_messages.h"
#include "document/document_user_interface.h"
#include "framework/command_ids.h"

#include <QDir>

CTavriskDoc::CTavriskDoc(IDocumentUserInterface& ui, QObject* parent)
    : QObject(parent), m_ui(ui)
{
    connect(&m_pictureCache, &CViewPictureCache::pictureDecoded, this, &CTavriskDoc::pictureDecoded);
}

CTavriskDoc::~CTavriskDoc() = default;

bool CTavriskDoc::OnNewDocument()
{
    return true;
}

bool CTavriskDoc::OnOpenDocument(const QString& path)
{
    // The picture is decoded when the view first paints; the commands open the
    // file when they run. Opening therefore succeeds whatever the file holds.
    m_strImagePath = path;
    return true;
}

std::shared_ptr<const CDibImage> CTavriskDoc::GetPicture()
{
    if (m_strImagePath.isEmpty())
        return nullptr;
    // The file grows or shrinks under a carrier operation, but its picture
    // part stays: decoding it then would only read a file half written.
    if (m_bCarrierInUse)
        return m_pictureCache.Current();
    return m_pictureCache.Picture(m_strImagePath);
}

bool CTavriskDoc::BeginCommand()
{
    if (m_bBusy)
        return false;
    m_bBusy = true;
    emit busyChanged();
    return true;
}

void CTavriskDoc::EndCommand()
{
    m_bBusy = false;
    emit busyChanged();
}

void CTavriskDoc::OnUpdateCarrierCommand(CCmdUI& ui)
{
    ui.Enable(!m_bBusy);
}

QString CTavriskDoc::GetPathName() const
{
    return m_strPathName;
}

void CTavriskDoc::SetPathName(const QString& path)
{
    m_strPathName = path;
}

QString CTavriskDoc::GetTitle() const
{
    return m_strTitle;
}

void CTavriskDoc::SetTitle(const QString& title)
{
    if (title == m_strTitle)
        return;
    m_strTitle = title;
    emit titleChanged();
}

const CommandMap& CTavriskDoc::GetCommandMap() const
{
    static const CommandMap map = CommandMap(&CCmdTarget::GetCommandMap())
        .on(ID_FILE_SEND_MAIL, &CTavriskDoc::OnFileSendMail)
        .onUpdate(ID_FILE_SEND_MAIL, &CTavriskDoc::OnUpdateFileSendMail)
        .on(ID_HIDE_DATA, &CTavriskDoc::OnHideData)
        .onUpdate(ID_HIDE_DATA, &CTavriskDoc::OnUpdateCarrierCommand)
        .on(ID_RETRIEVE_DATA, &CTavriskDoc::OnRetrieveData)
        .onUpdate(ID_RETRIEVE_DATA, &CTavriskDoc::OnUpdateCarrierCommand)
        .on(ID_REMOVE_DATA, &CTavriskDoc::OnRemoveData)
        .onUpdate(ID_REMOVE_DATA, &CTavriskDoc::OnUpdateCarrierCommand);
    return map;
}

QString CTavriskDoc::BrowseForFolder()
{
    const QString folder = m_ui.AskForFolder(BrowseForFolderTitle());
    if (folder.isEmpty())
        return {};
    QDir::setCurrent(folder);
    return folder;
}

tavrisk::core::LockWait CTavriskDoc::CarrierLockWait() const
{
    return tavrisk::core::LockWait{m_lockWaitLimit, {}};
}

void CTavriskDoc::ReportCoreError(const tavrisk::core::Error& error)
{
    using tavrisk::core::Status;
    if (error.status == Status::Cancelled)
        return;  // the user stopped it; nothing changed, nothing to say
    if (error.status == Status::Busy)
        m_ui.ReportFileError(error.osError, ErrorPath(error, m_strImagePath));
    else if (error.status == Status::NoHiddenData || error.status == Status::WrongPassword)
        m_ui.ShowMessage(InvalidPasswordText(), MB_OK | MB_ICONEXCLAMATION);
    else
        m_ui.ShowMessage(CoreErrorText(error, m_strImagePath), MB_OK);
}
