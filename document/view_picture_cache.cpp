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

const CDibImage* CViewPictureCache::Picture(const QString& path)
{
    // Taken before decoding: if the file changes while it is read, the next
    // paint sees an identity that differs from this one and decodes again.
    const std::optional<FileIdentity> identity = QueryFileIdentity(path);
    if (identity && m_identity && path == m_path && *identity == *m_identity && !m_image.IsNull())
        return &m_image;

    Clear();
    ++m_decodeCount;
    if (m_image.Load(path) < 0 || m_image.IsNull()) {
        m_image.Destroy();
        return nullptr;
    }
    m_path = path;
    m_identity = identity;  // no identity (stat failed): kept for this paint only
    return &m_image;
}

void CViewPictureCache::Clear()
{
    m_image.Destroy();
    m_path.clear();
    m_identity.reset();
}
