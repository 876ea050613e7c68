#pragma once
// A document's decoded picture, kept between paints and shared with the
// data-entry dialog's preview. Decoding a large photo takes a noticeable
// time (seconds for a very large bitmap), too slow to repeat on every paint
// and too slow for the UI thread: pictures are decoded on a worker thread,
// and the cache says when one is ready (pictureDecoded). The picture is kept
// together with the identity of the file it came from (device, inode, size,
// modification time). Each use asks again: when any of these has changed,
// or the file is gone, the file is decoded afresh, so a change on disk still
// shows at the next paint. No file stays open: the identity comes from
// stat() and the decoder opens and closes the file within one load. A failed
// load is never remembered, so every later use tries again. One decode runs
// at a time; a use while it runs starts none.
// A picture once handed out is never changed: a new decode makes a new one,
// and whoever still holds the old one (an open dialog) keeps it intact.

#include "image/dib_image.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// What identifies one version of a file's contents.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::int64_t mtimeNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path now; nothing when it cannot be stat'ed.
std::optional<FileIdentity> QueryFileIdentity(const QString& path);

class CViewPictureCache : public QObject {
    Q_OBJECT
public:
    explicit CViewPictureCache(QObject* parent = nullptr);
    // A decode still running ends unheard; its picture is dropped.
    ~CViewPictureCache() override;

    // The picture of the file at path when the one held is still the file's;
    // otherwise nullptr, and a decode of the file starts unless one runs.
    // Never waits for a decode.
    std::shared_ptr<const CDibImage> Picture(const QString& path);
    // The picture held now, whatever the file on disk has become (nullptr
    // while none is): for a preview waiting for pictureDecoded.
    std::shared_ptr<const CDibImage> Current() const { return m_picture; }
    bool IsDecoding() const { return m_decoding; }

    // How many times a file was decoded; lets tests see the cache at work.
    int DecodeCount() const { return m_decodeCount; }

    void Clear();

signals:
    // A decode has ended: Current() holds its picture, or nullptr when the
    // file could not be loaded (missing, locked, not a picture).
    void pictureDecoded();

private:
    void StartDecode(const QString& path);
    void OnDecoded(std::uint64_t generation, const QString& path, std::optional<FileIdentity> identity,
                   std::shared_ptr<const CDibImage> picture);

    std::shared_ptr<const CDibImage> m_picture;
    QString m_path;
    std::optional<FileIdentity> m_identity;  // set only while m_picture is
    bool m_decoding = false;
    // Tells a decode's outcome from those of decodes abandoned by Clear().
    std::uint64_t m_generation = 0;
    int m_decodeCount = 0;
};
