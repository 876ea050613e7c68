#pragma once
// GIF decoding that keeps what a true-colour reader would throw away: the
// colour table and the 8-bit indices of the first frame.

#include "image/dib_image_buffer.h"
#include "image/picture_bytes.h"

#include <cstdint>

// True when the first bytes carry the GIF signature.
bool LooksLikeGif(PictureBytes head);

// Decodes the first frame of the GIF in `bytes` into an 8-bit indexed picture
// of the logical screen's size (grown when the frame overhangs it). Reading
// stops after that frame, so whatever follows it never matters.
// Outside the frame the picture shows the screen's background colour (the
// background index names a colour of the global table, whatever palette the
// frame uses). Inside it, pixels the data does not reach (a file cut short, a
// missing terminator, broken data) stay index 0, and all rows read are kept.
// Refuses (E_OUTOFMEMORY_STATUS) a picture whose store would exceed `budget`
// bytes. Returns 0, E_FAIL_STATUS or E_OUTOFMEMORY_STATUS; `out` is only valid on 0.
std::int32_t DecodeGif(PictureBytes bytes, std::uint64_t budget, DibBuffer& out);
