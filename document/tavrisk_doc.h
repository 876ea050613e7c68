#pragma once
// CTavriskDoc: one open image file. It records the image's path and carries the
// state of the hide, retrieve and remove commands, which it owns. It keeps the
// file's decoded picture (view_picture_cache.h), which the view draws and the
// data-entry dialog previews, so a picture is decoded once for both; it never
// holds the file's bytes: every carrier operation goes through core/ (which
// opens, locks, writes, flushes and rolls back the file within one call, so
// the document keeps no open stream of its own).
//
// Every dialog, picker and message goes through the IDocumentUserInterface
// given at construction, so the flows run against scripted answers in tests.

#include "core/lock_wait.h"
#include "core/strong_block.h"
#include "document/view_picture_cache.h"
#include "framework/cmd_target.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class IDocumentUserInterface;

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

    // The image's decoded picture, decoded when first asked for and again
    // when the file has changed; null without an image or when it does not
    // decode.
    std::shared_ptr<const CDibImage> GetPicture();
    // For tests: the cache at work.
    const CViewPictureCache& pictureCache() const { return m_pictureCache; }

    const CommandMap& GetCommandMap() const override;

    // Commands.
    void OnHideData();       // 131
    void OnRetrieveData();   // 132
    void OnRemoveData();     // 135
    void OnFileSendMail();   // 57612
    void OnUpdateFileSendMail(CCmdUI& ui);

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

private:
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
};
