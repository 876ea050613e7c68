#pragma once
// BMP decoding straight into the store, at the file's own depth: indexed
// pictures keep their colour table and indices, 5-5-5 pixels stay 16-bit.
// The headers are honoured as written: the pixel data starts at the file's
// own offset, and the colour table holds only the entries that fit before it
// (OS/2 files and some writers store fewer than the depth allows). Pixels the
// file does not define (skipped by run-length delta and end-of-line codes, or
// missing from a file cut short) keep the cleared store's value: colour
// index 0, or black.

#include "image/dib_image_buffer.h"
#include "image/picture_bytes.h"

#include <cstdint>

// True when the first bytes carry the BMP signature.
bool LooksLikeBmp(PictureBytes head);

// Refuses (E_OUTOFMEMORY_STATUS) a picture whose store would exceed `budget`
// bytes. Returns 0, E_FAIL_STATUS or E_OUTOFMEMORY_STATUS; `out` is only valid on 0.
std::int32_t DecodeBmp(PictureBytes bytes, std::uint64_t budget, DibBuffer& out);
