#pragma once
// Writers for the test pictures: GIFs through giflib (Qt cannot write them),
// BMPs with the depths and headers Qt's writer never produces, and hidden-data
// blocks as carriers hold them.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <vector>

struct GifSpec {
    int screenWidth = 0;
    int screenHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QVector<QRgb> global;
    QVector<QRgb> local;  // empty: none
    bool interlace = false;
    int background = 0;
    std::vector<GifPixelType> indices;  // frame rows, top first
};

bool WriteGif(const QString& path, const GifSpec& shape);

// A GIF from our own writer, for what giflib will not write: any LZW minimum
// code size from 1 to 11. Every pixel is sent as a plain value code (no
// compression), the way the decoder's table grows being followed only to
// know each code's width. The global table only; no interlace.
QByteArray GifBytesWithCodeSize(const GifSpec& shape, int minCodeSize);

struct BmpSpec {
    int bitCount = 24;
    int width = 0;
    int height = 0;
    QVector<QRgb> palette;
    std::vector<std::uint32_t> pixels;     // top row first: indices, 16-bit words or 0xAARRGGBB
    bool bitfields = false;                // V4 header with the masks below
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
};

QByteArray BmpBytes(const BmpSpec& shape);

// An RLE8 (bitCount 8) or RLE4 (bitCount 4) BMP with a 40-byte header, the
// colour table given and `runs` as its pixel data.
QByteArray BmpRleBytes(int bitCount, int width, int height, const QVector<QRgb>& palette, const QByteArray& runs);

// An OS/2 1.x BMP (12-byte header, 3-byte colours) holding exactly the
// colour table given, however short, with the pixel-data offset just after it.
QByteArray Os2BmpBytes(const BmpSpec& shape);

bool WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

// Hidden-data blocks: type, password, payload, length word, magic.
QByteArray TextBlock();
QByteArray FileBlock(const QByteArray& content);
