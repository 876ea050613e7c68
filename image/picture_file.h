#pragma once
// The picture part of a carrier file: the bytes before the hidden blocks.
// Decoders get exactly these, so a carrier shows the picture it showed before
// anything was hidden in it, however the picture itself ends (cut short, or
// with bytes a decoder would read on into).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Where the picture ends: the offset of the oldest block of the chain that
// the file's trailers form, found without any password as listing finds it.
// Nothing when they form no chain (the file has no hidden data, or its end
// only looks like a trailer) or it cannot be read: then the whole file is the
// picture.
std::optional<std::uint64_t> ImageBytesEnd(const QString& path);

// Reads the picture part of the file at path into `bytes`. E_FAIL_STATUS when
// the file cannot be read; E_OUTOFMEMORY_STATUS when the part alone would
// exceed the decode limit or the memory cannot be had.
std::int32_t ReadPictureBytes(const QString& path, QByteArray& bytes);
