#pragma once
// What a JPEG's frame header declares, read before any decoding: the size,
// the components and whether the decoder must hold every coefficient of the
// picture at once (progressive files, and sequential ones whose first scan
// does not carry all components).

#include "image/picture_bytes.h"

#include <cstdint>
#include <optional>
#include <vector>

struct JpegFrame {
    int width = 0;
    int height = 0;
    struct Sampling {
        int horizontal = 1;
        int vertical = 1;
    };
    std::vector<Sampling> components;
    bool wholeCoefficients = false;
};

// True when the first bytes start a JPEG stream.
bool LooksLikeJpeg(PictureBytes head);

// The frame header of the JPEG in `bytes`; nothing when there is none before
// the first scan or the end of the data, or it declares no picture.
std::optional<JpegFrame> ReadJpegFrame(PictureBytes bytes);

// Bytes the whole decode of `frame` takes: Qt's picture (4 bytes a pixel,
// 1 for greyscale), the coefficients libjpeg holds when it needs them all
// (2 bytes each) and the store the picture is kept in (3 bytes a pixel, 1
// for greyscale).
std::uint64_t JpegDecodeCost(const JpegFrame& frame);
