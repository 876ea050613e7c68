#pragma once
// CTavriskDoc: one open image file. It records the image's path and carries the
// state of the hide, retrieve and remove commands, which it owns. It keeps the
// file's decoded picture (view_picture_cache.h), which the view draws and the
// data-entry dialog previews, so a picture is decoded once for both, off the
// UI thread; it never holds the file's bytes: every carrier operation goes
// through core/ (which opens, locks, writes, flushes and rolls back the file
// within one call, so the document keeps no open stream of its own).
//
// Carrier operations run as long operations (framework/long_operation.h): on
// a worker thread, the windows alive meanwhile, a progress dialog with
// Cancel should one last. While one of its commands runs the document is
// busy: its commands are greyed and a second request returns at once, so no
// two commands ever work on one picture.
//
// Every dialog, picker and message goes through the IDocumentUserInterface
// given at construction, so the flows run against scripted answers in tests.

#include "core/lock_wait.h"
#include "core/strong_block.h"
#include "document/document_user_interface.h"
#include "document/view_picture_cache.h"
#include "framework/cmd_target.h"
#include "framework/long_operation.h"

#include <QObject>
#include <QScopeGuard>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

namespace tavrisk::core {
struct Error;
struct UnlockedBlock;
}

class CTavriskDoc : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    explicit CTavriskDoc(IDocumentUserInterface& ui, QObject* parent = nullptr);
    ~CTavriskDoc() override;

    // Life cycle. A new document has no image; an opened one only records the
    // path: the file is not touched, so opening succeeds whatever it holds.
    bool OnNewDocument();
    bool OnOpenDocument(const QString& path);

    // Path name and title, kept for the frame's caption and the recent-file
    // list; the document template sets them.
    QString GetPathName() const;
    void SetPathName(const QString& path);
    QString GetTitle() const;
    void SetTitle(const QString& title);

    // An image document never becomes modified, so closing never asks to save.
    bool IsModified() const { return false; }

    // The image's decoded picture; null without an image, while it is being
    // decoded (pictureDecoded follows) or when it does not decode. The first
    // call, and the first after the file changed, start a decode off the UI
    // thread. While a carrier operation writes the file, the picture decoded
    // before it is kept.
    std::shared_ptr<const CDibImage> GetPicture();
    bool IsPictureDecoding() const { return m_pictureCache.IsDecoding(); }
    // The picture held now, without looking at the file or starting a decode.
    std::shared_ptr<const CDibImage> HeldPicture() const { return m_pictureCache.Current(); }
    // For tests: the cache at work.
    const CViewPictureCache& pictureCache() const { return m_pictureCache; }

    // True while one of the commands below runs on this picture.
    bool IsBusy() const { return m_bBusy; }

    const CommandMap& GetCommandMap() const override;

    // Commands.
    void OnHideData();       // 131
    void OnRetrieveData();   // 132
    void OnRemoveData();     // 135
    void OnFileSendMail();   // 57612
    void OnUpdateFileSendMail(CCmdUI& ui);
    // Hide, retrieve and remove: greyed while the document is busy.
    void OnUpdateCarrierCommand(CCmdUI& ui);

    // Appends a block to the image: mode 1 the text m_strText, any other mode
    // the file m_strFilePath, under m_strPassword, as a block of the kind
    // m_cipher. True when written; false after the user was told why not.
    bool BuildAndAppendBlock(int mode);
    // Asks for a folder; empty when cancelled. A chosen folder becomes the
    // process's current folder.
    QString BrowseForFolder();

    QString m_strImagePath;   // the carrier; empty for a document made by New
    QString m_strText;        // the text to hide, or the text last retrieved
    QString m_strFilePath;    // the file to hide
    QString m_strPassword;    // of the last hide, or the last one that passed the check
    bool m_bHideFile = false; // the last hide or replace chose a file
    // The block kind the last hide or replace chose.
    tavrisk::core::BlockCipher m_cipher = tavrisk::core::BlockCipher::Legacy;
    // How long a command waits while another program keeps the image locked
    // (the wait cursor shows meanwhile) before it reports a locking violation.
    std::chrono::milliseconds m_lockWaitLimit = tavrisk::core::kDefaultLockWait;

signals:
    void titleChanged();
    // IsBusy() changed: the commands' states with it.
    void busyChanged();
    // A decode of the picture has ended; HeldPicture() is its outcome (null:
    // the file could not be loaded).
    void pictureDecoded();

private:
    // Starts a command: false when one already runs (the request is refused
    // quietly); otherwise the document is busy until EndCommand.
    bool BeginCommand();
    void EndCommand();
    // Runs one carrier operation as a long operation described by request and
    // returns what work returned. work gets the operation's context; it runs
    // on a worker thread, so it works on copies, never on this document's
    // members.
    template <class Work>
    std::invoke_result_t<Work&, tavrisk::core::OperationContext&> RunCarrierOperation(
        const LongOperationRequest& request, Work work);

    // The shared front of retrieve and remove: probes the carrier, asks for
    // the password (also when no block exists) and checks it. False when the
    // command is over (the user has been told where needed).
    bool UnlockLastBlock(tavrisk::core::UnlockedBlock& block);
    // The replace step of retrieve: the dialog's answer takes the old block's place.
    void ReplaceRetrievedText(const tavrisk::core::UnlockedBlock& block);
    void ExtractRetrievedFile(const tavrisk::core::UnlockedBlock& block);
    // Tells the user what a core error means; see core_messages.h. An image
    // another program kept locked gets the framework's file-error report.
    void ReportCoreError(const tavrisk::core::Error& error);
    // The lock wait every carrier operation of this document is given.
    tavrisk::core::LockWait CarrierLockWait() const;
    // The same for hiding a text (fileMode false) or a file: a file to hide
    // that cannot be opened gets the framework's file-error report, an image
    // that cannot be opened "Error-can't open file " with the system's reason.
    void ReportHideError(const tavrisk::core::Error& error, bool fileMode);

    IDocumentUserInterface& m_ui;
    QString m_strPathName;
    QString m_strTitle;
    CViewPictureCache m_pictureCache;
    bool m_bBusy = false;
    bool m_bCarrierInUse = false;  // a carrier operation works on the file now
};

template <class Work>
std::invoke_result_t<Work&, tavrisk::core::OperationContext&> CTavriskDoc::RunCarrierOperation(
    const LongOperationRequest& request, Work work)
{
    std::optional<std::invoke_result_t<Work&, tavrisk::core::OperationContext&>> outcome;
    // The file changes under the operation: the view keeps the picture it has.
    m_bCarrierInUse = true;
    const auto inUse = qScopeGuard([this] { m_bCarrierInUse = false; });
    m_ui.RunLongOperation(request, [&](tavrisk::core::OperationContext& context) { outcome.emplace(work(context)); });
    return std::move(*outcome);
}
