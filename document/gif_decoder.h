#pragma once
// GIF decoding through giflib, keeping what Qt's reader would throw away: the
// colour table and the 8-bit indices of the first frame.

#include "document/dib_image_buffer.h"

#include <QString>

#include <cstdint>

// True when the first bytes carry the GIF signature.
bool LooksLikeGif(const QByteArray& head);

// Decodes the first frame of the GIF at `path` into an 8-bit indexed picture of
// the logical screen's size. Reading stops after that frame, so whatever follows
// it in the file (later frames, an appended block) never matters.
// Returns 0, E_FAIL_STATUS or E_OUTOFMEMORY_STATUS; `out` is only valid on 0.
std::int32_t DecodeGif(const QString& path, DibBuffer& out);
