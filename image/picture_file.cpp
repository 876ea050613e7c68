#include "image/picture_file.h"

#include "core/carrier.h"
#include "image/dib_image.h"
#include "image/dib_image_buffer.h"

#include <QFile>

#include <algorithm>
#include <new>

std::optional<std::uint64_t> ImageBytesEnd(const QString& path)
{
    // No wait for a writer's lock inside a paint: while a block is being
    // written the whole file is decoded, as decoders stop at the picture's end.
    tavrisk::core::LockWait noWait;
    noWait.limit = std::chrono::milliseconds(0);
    const auto start = tavrisk::core::OldestBlockStart(QFile::encodeName(path).toStdString(), noWait);
    if (!start)
        return std::nullopt;
    return *start;
}

std::int32_t ReadPictureBytes(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return E_FAIL_STATUS;
    std::uint64_t length = static_cast<std::uint64_t>(std::max<qint64>(file.size(), 0));
    if (const std::optional<std::uint64_t> end = ImageBytesEnd(path))
        length = std::min(length, *end);
    if (length > kMaxDecodeBytes)
        return E_OUTOFMEMORY_STATUS;
    try {
        bytes = file.read(static_cast<qint64>(length));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY_STATUS;
    }
    return file.error() == QFileDevice::NoError ? S_OK_STATUS : E_FAIL_STATUS;
}
