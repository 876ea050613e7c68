#pragma once
// A document's decoded picture, kept between paints and shared with the
// data-entry dialog's preview. Decoding a large photo takes a noticeable
// fraction of a second, too slow to repeat on every paint, so the picture is
// kept together with the identity of the file it came from (device, inode,
// size, modification time). Each use asks again: when any of these has
// changed, or the file is gone, the file is decoded afresh, so a change on
// disk still shows at the next paint. No file stays open: the identity comes
// from stat() and the decoder opens and closes the file within one load. A
// failed load is never remembered, so every paint tries again.
// A picture once handed out is never changed: a new decode makes a new one,
// and whoever still holds the old one (an open dialog) keeps it intact.

#include "image/dib_image.h"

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

class CViewPictureCache {
public:
    // The picture of the file at path, decoded again when the file changed
    // since the last call; nullptr when it cannot be loaded (missing, locked,
    // not a picture).
    std::shared_ptr<const CDibImage> Picture(const QString& path);

    // How many times a file was decoded; lets tests see the cache at work.
    int DecodeCount() const { return m_decodeCount; }

    void Clear();

private:
    std::shared_ptr<const CDibImage> m_picture;
    QString m_path;
    std::optional<FileIdentity> m_identity;  // set only while m_picture is
    int m_decodeCount = 0;
};
