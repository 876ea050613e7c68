#include "document/view_picture_cache.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <sys/stat.h>

#include <utility>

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

CViewPictureCache::CViewPictureCache(QObject* parent) : QObject(parent) {}

CViewPictureCache::~CViewPictureCache() = default;

std::shared_ptr<const CDibImage> CViewPictureCache::Picture(const QString& path)
{
    const std::optional<FileIdentity> identity = QueryFileIdentity(path);
    if (identity && m_identity && path == m_path && *identity == *m_identity && m_picture)
        return m_picture;
    if (!m_decoding)
        StartDecode(path);
    return nullptr;
}

void CViewPictureCache::StartDecode(const QString& path)
{
    Clear();  // before decoding, so the old picture and the new one are not both held here
    m_decoding = true;
    ++m_decodeCount;
    const std::uint64_t generation = m_generation;
    // Taken before decoding: if the file changes while it is read, the next
    // use sees an identity that differs from this one and decodes again.
    const std::optional<FileIdentity> identity = QueryFileIdentity(path);
    const QPointer<CViewPictureCache> self(this);
    QThreadPool::globalInstance()->start([self, generation, path, identity] {
        auto picture = std::make_shared<CDibImage>();
        if (picture->Load(path) < 0 || picture->IsNull())
            picture.reset();
        // Back on the UI thread through the application object, which outlives
        // every task of the global pool (it waits for them as it ends); there
        // the cache is asked whether it is still there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, path, identity, picture = std::shared_ptr<const CDibImage>(std::move(picture))] {
                if (self)
                    self->OnDecoded(generation, path, identity, picture);
            },
            Qt::QueuedConnection);
    });
}

void CViewPictureCache::OnDecoded(std::uint64_t generation, const QString& path,
                                  std::optional<FileIdentity> identity, std::shared_ptr<const CDibImage> picture)
{
    if (generation != m_generation)
        return;  // abandoned by Clear()
    m_decoding = false;
    if (picture) {
        m_picture = std::move(picture);
        m_path = path;
        m_identity = identity;  // no identity (stat failed): kept for this use only
    }
    emit pictureDecoded();
}

void CViewPictureCache::Clear()
{
    m_picture.reset();
    m_path.clear();
    m_identity.reset();
    if (m_decoding) {
        m_decoding = false;
        ++m_generation;
    }
}
