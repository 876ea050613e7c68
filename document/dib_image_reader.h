#pragma once
// Decoding through Qt's image reader (JPEG, BMP and whatever else Qt's plugins
// read), then holding the pixels at the depth of the source format.

#include "document/dib_image_buffer.h"

#include <QString>

#include <cstdint>

// Returns 0, E_FAIL_STATUS or E_OUTOFMEMORY_STATUS; `out` is only valid on 0.
std::int32_t DecodeWithQt(const QString& path, DibBuffer& out);
