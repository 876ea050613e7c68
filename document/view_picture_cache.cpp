#include "document/view_picture_cache.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileIdentity> QueryFileIdentity(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::int64_t>(info.st_size);
    identity.mtimeSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.mtimeNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return identity;
}

std::shared_ptr<const CDibImage> CViewPictureCache::Picture(const QString& path)
{
    // Taken before decoding: if the file changes while it is read, the next
    // paint sees an identity that differs from this one and decodes again.
    const std::optional<FileIdentity> identity = QueryFileIdentity(path);
    if (identity && m_identity && path == m_path && *identity == *m_identity && m_picture)
        return m_picture;

    Clear();  // before decoding, so the old picture and the new one are not both held here
    ++m_decodeCount;
    auto picture = std::make_shared<CDibImage>();
    if (picture->Load(path) < 0 || picture->IsNull())
        return nullptr;
    m_picture = std::move(picture);
    m_path = path;
    m_identity = identity;  // no identity (stat failed): kept for this paint only
    return m_picture;
}

void CViewPictureCache::Clear()
{
    m_picture.reset();
    m_path.clear();
    m_identity.reset();
}
