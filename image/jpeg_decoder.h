#pragma once
// JPEG decoding through Qt's reader, after the frame header has shown that
// the whole decode fits the budget. Colour pictures are held with 24 bits per
// pixel, greyscale ones with 8 and a grey ramp.

#include "image/dib_image_buffer.h"

#include <QByteArray>

#include <cstdint>

// Returns 0, E_FAIL_STATUS or E_OUTOFMEMORY_STATUS (the declared picture
// would take more than `budget` bytes to decode); `out` is only valid on 0.
std::int32_t DecodeJpeg(const QByteArray& bytes, std::uint64_t budget, DibBuffer& out);
