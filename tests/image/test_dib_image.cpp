// CDibImage on real files: pictures are written by the tests (Qt for JPEG and
// BMP, giflib for GIF, hand-built BMP headers for the depths Qt never writes).

#include "image/dib_image.h"
#include "tests/image/image_files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

// The picture as held: every row's bytes, top first, read through the pitch.
QByteArray HeldRows(const CDibImage& image)
{
    // Only the bytes that hold pixels are copied, not the row padding. Pitch may be negative, and
    // adding it still steps to the row below.
    QByteArray rows;
    const std::uint8_t* row = image.TopRow();
    const int rowBytes = (image.GetWidth() * image.BitsPerPixel() + 7) / 8;
    for (int y = 0; y < image.GetHeight(); ++y, row += image.Pitch())
        rows.append(reinterpret_cast<const char*>(row), rowBytes);
    return rows;
}

constexpr QRgb kSentinel = 0xFFFF00FFu;  // magenta: where nothing may be drawn

// Untouched pixels keep the sentinel, so any stray drawing shows. Format_RGB32 makes pixel()
// return opaque values.
QImage Target(int width, int height)
{
    QImage target(width, height, QImage::Format_RGB32);
    target.fill(kSentinel);
    return target;
}

// Every cell gets its own colour while x and y stay below 7 (40 * 6 + 10 = 250). For example, (1,
// 0) gives (50, 10, 200).
QRgb GridColour(int x, int y)
{
    return qRgb(40 * x + 10, 40 * y + 10, 200);
}

const QVector<QRgb> kSixColours = {qRgb(255, 0, 0),     qRgb(0, 255, 0), qRgb(0, 0, 255),
                                   qRgb(255, 255, 255), qRgb(0, 0, 0),   qRgb(255, 255, 0)};

// The held palette indices, row by row from the top (1, 4 and 8 bits).
QVector<int> HeldIndices(const CDibImage& image)
{
    // Relies on ToImage giving an indexed image for 1-, 4- and 8-bit pictures; pixelIndex needs
    // that.
    QVector<int> indices;
    const QImage asImage = image.ToImage();
    for (int y = 0; y < asImage.height(); ++y)
        for (int x = 0; x < asImage.width(); ++x)
            indices.push_back(asImage.pixelIndex(x, y));
    return indices;
}

// A picture that compresses badly, so that cutting its file loses rows.
QImage Noise(int width, int height)
{
    // A fixed seed makes the same noise on every run. The red and green channels come from the
    // generator's state, and the blue channel ramps across each row.
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb((state >> 16) & 0xFF, (state >> 8) & 0xFF, (x * 255) / width));
        }
    }
    return image;
}

// Returns an empty array when Qt cannot write the JPEG.
QByteArray JpegBytes(const QImage& image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? bytes : QByteArray();
}

// Keeps the first `percent` of the bytes, rounded down. 1001 bytes at 80 keep 800.
QByteArray Cut(const QByteArray& bytes, int percent)
{
    return bytes.left(bytes.size() * percent / 100);
}

}  // namespace

// All files live in one temporary directory for the whole run. initTestCase writes the shared
// format files (colour.jpg, six.gif, rgb24.bmp, other.* and the rest), and later tests read them
// rather than making their own.
class TestDibImage : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString SaveQt(const QString& name, const QImage& image, const char* format, int quality = -1);
    QString SaveGrid(const QString& name, int width, int height);
    void MakeFormatFiles();

private slots:
    void initTestCase();
    void bitsPerPixelFollowSourceFormat_data();
    void bitsPerPixelFollowSourceFormat();
    void pitchOfThreePixel24BitPictureAndTopRow();
    void gifKeepsIndicesAndPalette();
    void gifLocalColourTableWins();
    void gifInterlacedRowsComeBackInOrder();
    void gifFrameIsPlacedOnItsScreen();
    void gifBackgroundOutsideFrameIsTheGlobalColour_data();
    void gifBackgroundOutsideFrameIsTheGlobalColour();
    void gifMinimumCodeSizes_data();
    void gifMinimumCodeSizes();
    void gifCutShortKeepsTheRowsRead_data();
    void gifCutShortKeepsTheRowsRead();
    void rleSkippedPixelsAreIndexZero_data();
    void rleSkippedPixelsAreIndexZero();
    void os2BmpWithShortPalette();
    void truncatedPictureShowsTheSameWithBlocks_data();
    void truncatedPictureShowsTheSameWithBlocks();
    void hugePictureIsRefusedBeforeDecoding_data();
    void hugePictureIsRefusedBeforeDecoding();
    void twentyFourMegapixelPhotoOpens();
    void alphaIsKeptAndNotBlended();
    void drawIsNearestNeighbour_data();
    void drawIsNearestNeighbour();
    void drawClipsToTheDevice();
    void failedLoadLeavesObjectEmpty_data();
    void failedLoadLeavesObjectEmpty();
    void appendedBlockChangesNothing_data();
    void appendedBlockChangesNothing();
    void destroyOnEmptyObject();
};

// qFatal ends the whole run, because later tests cannot proceed without the file.
QString TestDibImage::SaveQt(const QString& name, const QImage& image, const char* format, int quality)
{
    const QString path = Path(name);
    if (!image.save(path, format, quality))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A 24-bit BMP whose pixel (x, y) has GridColour(x, y).
QString TestDibImage::SaveGrid(const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, GridColour(x, y));
    return SaveQt(name, image, "BMP");
}

void TestDibImage::initTestCase()
{
    // Cut JPEGs are meant here; Qt's reader would note each one.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
    // Without a valid directory no file could be written, so everything after this would fail.
    QVERIFY(m_dir.isValid());
    MakeFormatFiles();
}

// The 3 x 2 pictures of the format table; lossless ones show kSixColours.
void TestDibImage::MakeFormatFiles()
{
    // Pixel i goes to column i % 3 and row i / 3, so the top row is red, green, blue and the
    // bottom row is white, black, yellow.
    QImage rgb(3, 2, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i)
        rgb.setPixel(i % 3, i / 3, kSixColours[i]);
    // Even at quality 100 JPEG is lossy, which is why the format table expects no exact colours
    // for the JPEG rows.
    SaveQt("colour.jpg", rgb, "JPEG", 100);
    SaveQt("grey.jpg", rgb.convertToFormat(QImage::Format_Grayscale8), "JPEG", 100);
    SaveQt("rgb24.bmp", rgb, "BMP");
    // Qt's writer picks the depth by the colour count, so the indexed BMPs are built by hand.
    const QVector<QRgb> twoColours = {qRgb(0, 0, 128), qRgb(255, 128, 0)};
    // Fields in order: bitCount, width, height, palette, pixels. The indices 1 0 1 / 0 0 1 give
    // orange, navy, orange over navy, navy, orange.
    QVERIFY(WriteBytes(Path("mono.bmp"), BmpBytes(BmpSpec{1, 3, 2, twoColours, {1, 0, 1, 0, 0, 1}})));
    QVERIFY(WriteBytes(Path("indexed4.bmp"), BmpBytes(BmpSpec{4, 3, 2, kSixColours, {0, 1, 2, 3, 4, 5}})));
    QVERIFY(WriteBytes(Path("indexed8.bmp"), BmpBytes(BmpSpec{8, 3, 2, kSixColours, {0, 1, 2, 3, 4, 5}})));

    // Keeps the top 5 bits of each channel, with red at bit 10. Yellow (255, 255, 0) becomes
    // 0x7FE0. word565 gives green 6 bits instead.
    auto word555 = [](QRgb c) { return static_cast<std::uint32_t>(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3)); };
    auto word565 = [](QRgb c) { return static_cast<std::uint32_t>(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3)); };
    // rgb555 and rgb32 carry no masks. rgb565 and argb32 use the V4 header with the masks given.
    BmpSpec rgb555{16, 3, 2, {}, {}};
    BmpSpec rgb565{16, 3, 2, {}, {}, true, {0xF800, 0x07E0, 0x001F, 0}};
    BmpSpec rgb32{32, 3, 2, {}, {}};
    BmpSpec argb32{32, 3, 2, {}, {}, true, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
    for (const QRgb c : kSixColours) {
        rgb555.pixels.push_back(word555(c));
        rgb565.pixels.push_back(word565(c));
        // rgb32 has its alpha byte cleared, while argb32 keeps the 0xFF alpha that qRgb sets.
        rgb32.pixels.push_back(c & 0x00FFFFFFu);
        argb32.pixels.push_back(c);
    }
    QVERIFY(WriteBytes(Path("rgb555.bmp"), BmpBytes(rgb555)));
    QVERIFY(WriteBytes(Path("rgb565.bmp"), BmpBytes(rgb565)));
    QVERIFY(WriteBytes(Path("rgb32.bmp"), BmpBytes(rgb32)));
    QVERIFY(WriteBytes(Path("argb32.bmp"), BmpBytes(argb32)));

    // Fields in order: screen width and height, left, top, frame width and height, global table,
    // local table, interlace, background index and indices.
    GifSpec gif{3, 2, 0, 0, 3, 2, kSixColours, {}, false, 0, {0, 1, 2, 3, 4, 5}};
    QVERIFY(WriteGif(Path("six.gif"), gif));

    // Other pictures, to be hidden as files inside the carriers.
    SaveQt("other.jpg", rgb.scaled(5, 4), "JPEG");
    // The other.* names are found by extension in appendedBlockChangesNothing, so each format
    // listed there needs one.
    SaveQt("other.bmp", rgb.scaled(5, 4), "BMP");
    QVERIFY(WriteGif(Path("other.gif"), GifSpec{2, 1, 0, 0, 2, 1, kSixColours, {}, false, 0, {5, 4}}));
}

void TestDibImage::bitsPerPixelFollowSourceFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QVector<QRgb>>("palette");  // empty: not indexed
    QTest::addColumn<QVector<QRgb>>("colours");  // drawn pixels; empty for lossy JPEG

    QVector<QRgb> grey;
    for (int i = 0; i < 256; ++i)
        grey.push_back(qRgb(i, i, i));
    const QVector<QRgb> none;
    const QVector<QRgb> six = kSixColours;
    const QRgb navy = qRgb(0, 0, 128);
    const QRgb orange = qRgb(255, 128, 0);
    // A negative pitch means the rows are held bottom-up. Its size is the row bytes rounded up to
    // 4: 9 bytes at 24 bits become 12, and 3 bytes at 8 bits become 4.
    QTest::newRow("colour JPEG") << "colour.jpg" << 24 << -12 << false << none << none;
    QTest::newRow("greyscale JPEG") << "grey.jpg" << 8 << -4 << false << grey << none;
    // The GIF palette is eight entries because the written table was padded to a power of two with
    // black.
    QTest::newRow("GIF") << "six.gif" << 8 << -4 << false << QVector<QRgb>(kSixColours) + QVector<QRgb>{qRgb(0, 0, 0), qRgb(0, 0, 0)} << six;
    QTest::newRow("1-bit BMP") << "mono.bmp" << 1 << -4 << false
                               << QVector<QRgb>{navy, orange}
                               << QVector<QRgb>{orange, navy, orange, navy, navy, orange};
    QTest::newRow("4-bit BMP") << "indexed4.bmp" << 4 << -4 << false << QVector<QRgb>(kSixColours) << six;
    QTest::newRow("8-bit BMP") << "indexed8.bmp" << 8 << -4 << false << QVector<QRgb>(kSixColours) << six;
    // Three 16-bit pixels are 6 bytes, rounded up to 8.
    QTest::newRow("16-bit 5-5-5 BMP") << "rgb555.bmp" << 16 << -8 << false << none << six;
    // This row expects the masked 5-6-5 file to be held at 32 bits, so its pitch is 3 * 4 = 12.
    QTest::newRow("16-bit 5-6-5 BMP") << "rgb565.bmp" << 32 << -12 << false << none << six;
    QTest::newRow("24-bit BMP") << "rgb24.bmp" << 24 << -12 << false << none << six;
    QTest::newRow("32-bit BMP") << "rgb32.bmp" << 32 << -12 << false << none << six;
    // Only the file with an alpha mask reports alpha.
    QTest::newRow("32-bit BMP with alpha") << "argb32.bmp" << 32 << -12 << true << none << six;
}

void TestDibImage::bitsPerPixelFollowSourceFormat()
{
    QFETCH(QString, file);
    QFETCH(int, bits);
    QFETCH(int, pitch);
    QFETCH(bool, alpha);
    QFETCH(QVector<QRgb>, palette);
    QFETCH(QVector<QRgb>, colours);

    CDibImage image;
    QCOMPARE(image.Load(Path(file)), S_OK_STATUS);
    QVERIFY(!image.IsNull());
    QCOMPARE(image.GetWidth(), 3);
    QCOMPARE(image.GetHeight(), 2);
    QCOMPARE(image.BitsPerPixel(), bits);
    QCOMPARE(image.Pitch(), pitch);
    QCOMPARE(image.HasAlpha(), alpha);
    QCOMPARE(image.Palette(), palette);

    // Drawn 1:1, the pixels come back as the source had them.
    QImage target = Target(3, 2);
    QPainter painter(&target);
    // Arguments in order: destination x, y, width, height, then source x, y, width, height.
    QVERIFY(image.Draw(painter, 0, 0, 3, 2, 0, 0, 3, 2));
    painter.end();
    const QImage asImage = image.ToImage();
    QCOMPARE(asImage.size(), QSize(3, 2));
    for (int i = 0; i < 6; ++i) {
        const QPoint p(i % 3, i / 3);
        // The target is RGB32, so alpha is forced to opaque before comparing. This checks that
        // Draw and ToImage agree, even for the lossy JPEGs.
        QCOMPARE(asImage.pixel(p) | 0xFF000000u, target.pixel(p));
        // Exact colours are checked only for the lossless files.
        if (!colours.isEmpty())
            QCOMPARE(target.pixel(p), colours[i]);
    }
}

void TestDibImage::pitchOfThreePixel24BitPictureAndTopRow()
{
    CDibImage image;
    QCOMPARE(image.Load(Path("rgb24.bmp")), S_OK_STATUS);
    QCOMPARE(image.Pitch(), -12);  // 9 bytes taken up to 12, rows bottom-up
    // Blue, green, red per pixel; the row below is one (negative) pitch away.
    const std::uint8_t* top = image.TopRow();
    const std::vector<std::uint8_t> topRow(top, top + 9);
    // Red is stored as 0, 0, 255 because each pixel is blue, green, red.
    QCOMPARE(topRow, (std::vector<std::uint8_t>{0, 0, 255, 0, 255, 0, 255, 0, 0}));
    const std::uint8_t* below = top + image.Pitch();
    const std::vector<std::uint8_t> secondRow(below, below + 9);
    // White, black and yellow: yellow is blue 0, green 255, red 255.
    QCOMPARE(secondRow, (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 0, 255, 255}));
}

void TestDibImage::gifKeepsIndicesAndPalette()
{
    // Four colours already make a power of two, so no padding is added and the palette must equal
    // them exactly.
    const QVector<QRgb> four = {qRgb(1, 2, 3), qRgb(250, 0, 0), qRgb(0, 250, 0), qRgb(0, 0, 250)};
    QVERIFY(WriteGif(Path("four.gif"), GifSpec{3, 2, 0, 0, 3, 2, four, {}, false, 0, {0, 1, 2, 3, 2, 1}}));
    CDibImage image;
    QCOMPARE(image.Load(Path("four.gif")), S_OK_STATUS);
    QCOMPARE(image.BitsPerPixel(), 8);
    QCOMPARE(image.Palette(), four);
    QCOMPARE(image.Pitch(), -4);
    // The index bytes are held as they were written, not expanded into colours.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(image.TopRow()), 3), QByteArray("\x00\x01\x02", 3));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(image.TopRow() + image.Pitch()), 3),
             QByteArray("\x03\x02\x01", 3));
}

void TestDibImage::gifLocalColourTableWins()
{
    const QVector<QRgb> global = {qRgb(255, 0, 0), qRgb(0, 255, 0)};
    const QVector<QRgb> local = {qRgb(10, 20, 30), qRgb(40, 50, 60)};
    // The global table differs from the local one, so a pixel drawn from the wrong table would
    // show a different colour.
    QVERIFY(WriteGif(Path("local.gif"), GifSpec{2, 1, 0, 0, 2, 1, global, local, false, 0, {1, 0}}));
    CDibImage image;
    QCOMPARE(image.Load(Path("local.gif")), S_OK_STATUS);
    QCOMPARE(image.Palette(), local);
    QImage target = Target(2, 1);
    QPainter painter(&target);
    image.Draw(painter, 0, 0, 2, 1, 0, 0, 2, 1);
    painter.end();
    QCOMPARE(target.pixel(0, 0), local[1]);
    QCOMPARE(target.pixel(1, 0), local[0]);
}

void TestDibImage::gifInterlacedRowsComeBackInOrder()
{
    QVector<QRgb> palette;
    std::vector<GifPixelType> indices;
    // Each row's index is its row number, so any row put back in the wrong place is caught.
    for (int y = 0; y < 11; ++y) {
        palette.push_back(qRgb(y * 20, 0, 0));
        indices.push_back(static_cast<GifPixelType>(y));
    }
    QVERIFY(WriteGif(Path("interlaced.gif"), GifSpec{1, 11, 0, 0, 1, 11, palette, {}, true, 0, indices}));
    CDibImage image;
    QCOMPARE(image.Load(Path("interlaced.gif")), S_OK_STATUS);
    const std::uint8_t* row = image.TopRow();
    for (int y = 0; y < 11; ++y, row += image.Pitch())
        QCOMPARE(int(*row), y);
}

void TestDibImage::gifFrameIsPlacedOnItsScreen()
{
    // A 2 x 1 frame at (1, 1) on a 4 x 3 screen; the rest is background index 2.
    const QVector<QRgb> palette = {qRgb(0, 0, 0), qRgb(9, 9, 9), qRgb(7, 7, 7), qRgb(5, 5, 5)};
    // The frame covers (1, 1) and (2, 1). Every other cell of the 4 x 3 screen must be background
    // index 2, as the held rows show.
    QVERIFY(WriteGif(Path("placed.gif"), GifSpec{4, 3, 1, 1, 2, 1, palette, {}, false, 2, {3, 1}}));
    CDibImage image;
    QCOMPARE(image.Load(Path("placed.gif")), S_OK_STATUS);
    QCOMPARE(image.GetWidth(), 4);
    QCOMPARE(image.GetHeight(), 3);
    QCOMPARE(HeldRows(image), QByteArray("\x02\x02\x02\x02" "\x02\x03\x01\x02" "\x02\x02\x02\x02", 12));
}

void TestDibImage::gifBackgroundOutsideFrameIsTheGlobalColour_data()
{
    // A 1 x 1 frame at (1, 0) on a 3 x 1 screen, background index 1; the global
    // table's colour 1 is what shows beside the frame.
    QTest::addColumn<QVector<QRgb>>("global");
    QTest::addColumn<QVector<QRgb>>("local");  // empty: none
    QTest::addColumn<QVector<QRgb>>("palette");  // held
    QTest::addColumn<QVector<int>>("indices");
    const QRgb grey = qRgb(7, 7, 7), teal = qRgb(0, 128, 128), plum = qRgb(142, 69, 133), gold = qRgb(255, 215, 0);
    const QVector<QRgb> global = {grey, teal};
    // Each row lists the global table, the local table (empty for none), the palette held
    // afterwards and the indices read back. The frame's own pixel is always index 0.
    QTest::newRow("no local table: the index itself") << global << QVector<QRgb>() << global << QVector<int>{1, 0, 1};
    QTest::newRow("colour found in the local table")
        << global << QVector<QRgb>{plum, teal} << QVector<QRgb>{plum, teal} << QVector<int>{1, 0, 1};
    QTest::newRow("colour added to the local table")
        << global << QVector<QRgb>{plum, gold} << QVector<QRgb>{plum, gold, teal} << QVector<int>{2, 0, 2};
    QVector<QRgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.push_back(qRgb(i, i, i));
    // The ramp already has 256 entries and cannot grow. For (100, 100, 102) the test expects entry
    // 101, which is off by 1 in every channel, not entry 100, which is off by 2 in blue.
    QTest::newRow("local table full: the nearest colour")
        << QVector<QRgb>{grey, qRgb(100, 100, 102)} << ramp << ramp << QVector<int>{101, 0, 101};
}

void TestDibImage::gifBackgroundOutsideFrameIsTheGlobalColour()
{
    QFETCH(QVector<QRgb>, global);
    QFETCH(QVector<QRgb>, local);
    QFETCH(QVector<QRgb>, palette);
    QFETCH(QVector<int>, indices);
    // A 3 x 1 screen holding one frame pixel at x = 1 with index 0. Background index 1 fills x = 0
    // and x = 2.
    QVERIFY(WriteGif(Path("background.gif"), GifSpec{3, 1, 1, 0, 1, 1, global, local, false, 1, {0}}));
    CDibImage image;
    QCOMPARE(image.Load(Path("background.gif")), S_OK_STATUS);
    QCOMPARE(image.Palette(), palette);
    QCOMPARE(HeldIndices(image), indices);
}

void TestDibImage::gifMinimumCodeSizes_data()
{
    QTest::addColumn<int>("codeSize");
    // Size 2 is the smallest that fits indices 0 to 3. Sizes 8 and 9 sit around the 8-bit
    // boundary, and 11 is the largest the writer allows.
    for (const int size : {2, 8, 9, 11})
        QTest::addRow("%d bits", size) << size;
}

void TestDibImage::gifMinimumCodeSizes()
{
    // Written as plain codes by our own writer; 11 is beyond what giflib reads.
    QFETCH(int, codeSize);
    GifSpec shape{5, 3, 0, 0, 5, 3, kSixColours, {}, false, 0, {}};
    QVector<int> expected;
    for (int i = 0; i < 15; ++i) {
        // The indices 0 to 3 repeat, which stays below the clear code for every size tried,
        // including 2, whose clear code is 4.
        shape.indices.push_back(static_cast<GifPixelType>(i % 4));
        expected.push_back(i % 4);
    }
    QVERIFY(WriteBytes(Path("codes.gif"), GifBytesWithCodeSize(shape, codeSize)));
    CDibImage image;
    QCOMPARE(image.Load(Path("codes.gif")), S_OK_STATUS);
    QCOMPARE(image.BitsPerPixel(), 8);
    QCOMPARE(HeldIndices(image), expected);
}

void TestDibImage::gifCutShortKeepsTheRowsRead_data()
{
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<int>("cutBytes");
    QTest::addColumn<bool>("allRows");  // false: the last row is lost

    // 16 x 12, every row different, so compressed data runs through the whole file.
    const QVector<QRgb> palette = kSixColours + QVector<QRgb>{qRgb(1, 2, 3), qRgb(4, 5, 6)};
    GifSpec shape{16, 12, 0, 0, 16, 12, palette, {}, false, 0, {}};
    for (int i = 0; i < 16 * 12; ++i)
        shape.indices.push_back(static_cast<GifPixelType>(1 + (i * 7 + i / 16) % 7));
    QVERIFY(WriteGif(Path("rows.gif"), shape));
    const QByteArray giflib = ReadBytes(Path("rows.gif"));
    const QByteArray plain = GifBytesWithCodeSize(shape, 3);
    // Cutting 2 bytes removes giflib's zero-length terminator block and the ';' trailer. Cutting 1
    // removes only the trailer. In both cases every pixel is still present.
    QTest::newRow("no terminator and trailer") << giflib << 2 << true;
    QTest::newRow("no trailer") << giflib << 1 << true;
    QTest::newRow("cut in its pixel data") << giflib << int(giflib.size() / 3) << false;
    // Plain codes barely compress, so half the file holds roughly half the pixels.
    QTest::newRow("plain codes cut in their pixel data") << plain << int(plain.size() / 2) << false;
}

void TestDibImage::gifCutShortKeepsTheRowsRead()
{
    QFETCH(QByteArray, whole);
    QFETCH(int, cutBytes);
    QFETCH(bool, allRows);
    QVERIFY(WriteBytes(Path("whole.gif"), whole));
    QVERIFY(WriteBytes(Path("cut.gif"), whole.left(whole.size() - cutBytes)));
    CDibImage full;
    QCOMPARE(full.Load(Path("whole.gif")), S_OK_STATUS);
    CDibImage cut;
    QCOMPARE(cut.Load(Path("cut.gif")), S_OK_STATUS);
    QCOMPARE(cut.GetWidth(), full.GetWidth());
    QCOMPARE(cut.GetHeight(), full.GetHeight());
    QCOMPARE(cut.Palette(), full.Palette());

    // The pixels read come first and are as in the whole file; after them
    // every pixel is index 0.
    const QVector<int> expected = HeldIndices(full);
    const QVector<int> got = HeldIndices(cut);
    // The length of the prefix the cut file shares with the whole one.
    const qsizetype read = std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
    if (allRows) {
        QCOMPARE(read, got.size());
        return;
    }
    // At least one whole row of 16 must survive, and more than a row must be missing, or the cut
    // would not be tested.
    QVERIFY2(read >= 16, "not even the first row was kept");
    QVERIFY(read < got.size() - 16);
    QVERIFY(std::all_of(got.begin() + read, got.end(), [](int index) { return index == 0; }));
}

void TestDibImage::rleSkippedPixelsAreIndexZero_data()
{
    // Runs from the bottom row up: n v (run), 0 0 (end of line), 0 1 (end of
    // picture), 0 2 dx dy (delta), 0 n ... (absolute, padded to 16 bits).
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("runs");
    QTest::addColumn<QVector<int>>("indices");  // top row first

    // Delta skips x = 3 to 5 on the row above the bottom and x = 0 to 3 on the next one. The end
    // of the picture leaves the rest of the top row unwritten, and the test expects index 0 in
    // every one of those cells.
    QTest::newRow("RLE8") << 8 << QSize(6, 4)
                          << QByteArray::fromHex("0301" "0000"            // bottom: 1 1 1, end of line
                                                 "0003020302" "00"        // 2 3 2 (absolute), pad
                                                 "00020101"               // delta: 1 right, 1 up
                                                 "0203" "0000"            // 3 3 at x = 4, end of line
                                                 "0102" "0001")           // 2, end of picture
                          << QVector<int>{2, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 3, 3,
                                          2, 3, 2, 0, 0, 0,
                                          1, 1, 1, 0, 0, 0};
    // 05 12 is five pixels taking the nibbles 1 and 2 in turn. The absolute run of 3 nibbles fills
    // 2 bytes, which is already even. Delta moves from x = 3 to x = 5 and up one row.
    QTest::newRow("RLE4") << 4 << QSize(6, 3)
                          << QByteArray::fromHex("0512" "0000"            // bottom: 1 2 1 2 1, end of line
                                                 "00033120"               // 3 1 2 (absolute)
                                                 "00020201"               // delta: 2 right, 1 up
                                                 "0130" "0001")           // 3 at x = 5, end of picture
                          << QVector<int>{0, 0, 0, 0, 0, 3,
                                          3, 1, 2, 0, 0, 0,
                                          1, 2, 1, 2, 1, 0};
}

void TestDibImage::rleSkippedPixelsAreIndexZero()
{
    QFETCH(int, bitCount);
    QFETCH(QSize, size);
    QFETCH(QByteArray, runs);
    QFETCH(QVector<int>, indices);
    // A four-colour palette, short of the 16 or 256 entries the depths allow, so the held palette
    // must not be padded.
    const QVector<QRgb> palette = {qRgb(10, 20, 30), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    QVERIFY(WriteBytes(Path("runs.bmp"), BmpRleBytes(bitCount, size.width(), size.height(), palette, runs)));
    CDibImage image;
    QCOMPARE(image.Load(Path("runs.bmp")), S_OK_STATUS);
    QCOMPARE(image.BitsPerPixel(), bitCount);
    QCOMPARE(image.Palette(), palette);
    QCOMPARE(HeldIndices(image), indices);
}

void TestDibImage::os2BmpWithShortPalette()
{
    // Four colours where an 8-bit file could hold 256: the pixels start right
    // after them, where the file's offset says.
    const QVector<QRgb> four = {qRgb(9, 8, 7), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // Five 8-bit pixels make rows of 8 bytes. The pixel offset ends right after the 4 * 3 colour
    // bytes.
    const QByteArray bytes = Os2BmpBytes(BmpSpec{8, 5, 2, four, {0, 1, 2, 3, 1, 3, 2, 1, 0, 2}});
    // Loaded once bare and once with a text block after it; both must decode the same.
    for (const QByteArray& tail : {QByteArray(), TextBlock()}) {
        QVERIFY(WriteBytes(Path("os2.bmp"), bytes + tail));
        CDibImage image;
        QCOMPARE(image.Load(Path("os2.bmp")), S_OK_STATUS);
        QCOMPARE(image.BitsPerPixel(), 8);
        QCOMPARE(image.Palette(), four);
        QCOMPARE(HeldIndices(image), (QVector<int>{0, 1, 2, 3, 1, 3, 2, 1, 0, 2}));
    }
}

void TestDibImage::truncatedPictureShowsTheSameWithBlocks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("cut");
    const QImage noise = Noise(48, 40);
    QTest::newRow("JPEG cut to 80%") << "cut.jpg" << Cut(JpegBytes(noise, false), 80);
    QTest::newRow("progressive JPEG cut to 80%") << "cut-progressive.jpg" << Cut(JpegBytes(noise, true), 80);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "BMP");
    QTest::newRow("BMP cut to 80%") << "cut.bmp" << Cut(bmp, 80);
}

void TestDibImage::truncatedPictureShowsTheSameWithBlocks()
{
    // A carrier shows the picture it showed before anything was hidden in it,
    // even when the picture's own end is missing.
    QFETCH(QString, file);
    QFETCH(QByteArray, cut);
    QVERIFY(WriteBytes(Path(file), cut));
    CDibImage bare;
    QCOMPARE(bare.Load(Path(file)), S_OK_STATUS);
    // Only the BMP check reads width * 3 bytes, which assumes Qt wrote this noise as 24-bit.
    if (file.endsWith(".bmp")) {
        // The missing rows are the top ones (BMP rows are stored bottom-up): black.
        const QByteArray top(reinterpret_cast<const char*>(bare.TopRow()), bare.GetWidth() * 3);
        QCOMPARE(top, QByteArray(top.size(), '\0'));
    }
    // 20 KiB of patterned filler to hide as a file.
    QByteArray content(20 * 1024, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 31 + i / 7) & 0xFF);
    // The third tail hides the cut picture itself, so picture data appears again after the
    // carrier's own end.
    for (const QByteArray& tail : {TextBlock(), FileBlock(content), TextBlock() + FileBlock(cut)}) {
        QVERIFY(WriteBytes(Path("carrier-" + file), cut + tail));
        CDibImage loaded;
        QCOMPARE(loaded.Load(Path("carrier-" + file)), S_OK_STATUS);
        QCOMPARE(loaded.GetWidth(), bare.GetWidth());
        QCOMPARE(loaded.GetHeight(), bare.GetHeight());
        QCOMPARE(loaded.BitsPerPixel(), bare.BitsPerPixel());
        QCOMPARE(HeldRows(loaded), HeldRows(bare));
    }
}

void TestDibImage::hugePictureIsRefusedBeforeDecoding_data()
{
    // Headers that claim more than one decode may take: refused at once,
    // before anything is allocated or decoded.
    QTest::addColumn<QByteArray>("content");
    // A 1 x 1 frame on a 65535 x 65535 screen.
    QVERIFY(WriteGif(Path("huge.gif"), GifSpec{65535, 65535, 0, 0, 1, 1, kSixColours, {}, false, 0, {1}}));
    QVERIFY(WriteGif(Path("screen.gif"), GifSpec{32768, 32768, 0, 0, 1, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, {}, false, 0, {1}}));
    QTest::newRow("GIF screen 65535 x 65535") << ReadBytes(Path("huge.gif"));
    QTest::newRow("GIF screen 32768 x 32768, 35 bytes") << ReadBytes(Path("screen.gif"));
    // A 35-byte file that claims a 32768 x 32768 screen, so the refusal must come from the header
    // and not from the file size.
    QVERIFY(ReadBytes(Path("screen.gif")).size() == 35);
    QByteArray frame = GifBytesWithCodeSize(GifSpec{1, 1, 0, 0, 1, 1, kSixColours, {}, false, 0, {1}}, 3);
    // Five bytes past the image separator lie the width and height fields (after left and top),
    // and both are overwritten.
    frame.replace(frame.indexOf(',') + 5, 4, QByteArray("\x30\x75\x30\x75", 4));  // 30000 x 30000
    QTest::newRow("GIF frame 30000 x 30000 on a 1 x 1 screen") << frame;

    auto jpegOfSize = [](const QByteArray& jpeg, int width, int height) {
        QByteArray patched = jpeg;
        // After the 2-byte marker, 2-byte length and 1-byte precision come the big-endian height
        // at +5 and width at +7.
        const qsizetype frame = patched.indexOf("\xFF\xC0");  // baseline frame header: height, then width
        patched[frame + 5] = static_cast<char>(height >> 8);
        patched[frame + 6] = static_cast<char>(height & 0xFF);
        patched[frame + 7] = static_cast<char>(width >> 8);
        patched[frame + 8] = static_cast<char>(width & 0xFF);
        return patched;
    };
    const QByteArray jpeg = ReadBytes(Path("colour.jpg"));
    QTest::newRow("JPEG 65000 x 65000") << jpegOfSize(jpeg, 65000, 65000);
    // Cut short so that only the header can be read, and a decoder that tried to allocate would
    // still be caught.
    QTest::newRow("JPEG 16384 x 16384, cut short") << jpegOfSize(jpeg, 16384, 16384).left(361);

    QByteArray bmp = BmpBytes(BmpSpec{24, 1, 1, {}, {0x123456}});
    // Offset 18 is the width field, just after the 14-byte file header and the 4-byte header size;
    // height follows at 22.
    bmp.replace(18, 8, QByteArray("\x80\x3E\x00\x00\x80\x3E\x00\x00", 8));  // 16000 x 16000
    QTest::newRow("BMP 16000 x 16000") << bmp;
}

void TestDibImage::hugePictureIsRefusedBeforeDecoding()
{
    QFETCH(QByteArray, content);
    QVERIFY(WriteBytes(Path("huge"), content));
    CDibImage image;
    // Refused with the out-of-memory status, and the object stays empty.
    QCOMPARE(image.Load(Path("huge")), E_OUTOFMEMORY_STATUS);
    QVERIFY(image.IsNull());
    QCOMPARE(image.GetWidth(), 0);
}

void TestDibImage::twentyFourMegapixelPhotoOpens()
{
    // 6000 x 4000 is exactly 24 million pixels and must stay under the size limit.
    QImage photo(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    for (const bool progressive : {false, true}) {
        QVERIFY(WriteBytes(Path("photo.jpg"), JpegBytes(photo, progressive)));
        CDibImage image;
        QCOMPARE(image.Load(Path("photo.jpg")), S_OK_STATUS);
        QCOMPARE(image.GetWidth(), 6000);
        QCOMPARE(image.GetHeight(), 4000);
        QCOMPARE(image.BitsPerPixel(), 24);
    }
}

void TestDibImage::alphaIsKeptAndNotBlended()
{
    // Half alpha (0x80) with the masks that place alpha in the top byte.
    BmpSpec shape{32, 1, 1, {}, {qRgba(200, 100, 50, 0x80)}, true, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
    QVERIFY(WriteBytes(Path("half.bmp"), BmpBytes(shape)));
    CDibImage image;
    QCOMPARE(image.Load(Path("half.bmp")), S_OK_STATUS);
    QCOMPARE(image.BitsPerPixel(), 32);
    QVERIFY(image.HasAlpha());
    // Held as blue 50, green 100, red 200 and alpha 0x80, unchanged.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(image.TopRow()), 4), QByteArray("\x32\x64\xC8\x80", 4));

    QImage target = Target(2, 2);
    QPainter painter(&target);
    // One source pixel stretched over the whole 2 x 2 target.
    image.Draw(painter, 0, 0, 2, 2, 0, 0, 1, 1);
    painter.end();
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
        QCOMPARE(target.pixel(p), qRgb(200, 100, 50));  // copied, not mixed with magenta
}

void TestDibImage::drawIsNearestNeighbour_data()
{
    // Each expected cell names the source pixel (column, row) that lands there:
    // destination index i takes source sx + i * sw / dw.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("source");
    QTest::addColumn<QSize>("dest");
    QTest::addColumn<QVector<QPoint>>("expected");  // row by row

    // Turns (column, row) pairs into points, row by row.
    auto grid = [](std::initializer_list<std::pair<int, int>> cells) {
        QVector<QPoint> points;
        for (const auto& [x, y] : cells)
            points.push_back(QPoint(x, y));
        return points;
    };
    QTest::newRow("2x2 to 4x4 repeats") << QSize(2, 2) << QRect(0, 0, 2, 2) << QSize(4, 4)
                                        << grid({{0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0},
                                                 {0, 1}, {0, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}});
    // i * 3 / 2 gives 0 and 1, so column and row 2 are dropped.
    QTest::newRow("3x3 to 2x2 drops") << QSize(3, 3) << QRect(0, 0, 3, 3) << QSize(2, 2)
                                      << grid({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // i * 5 / 3 gives 0, 1 and 3.
    QTest::newRow("5x1 to 3x1") << QSize(5, 1) << QRect(0, 0, 5, 1) << QSize(3, 1)
                                << grid({{0, 0}, {1, 0}, {3, 0}});
    // i * 3 / 5 gives 0, 0, 1, 1 and 2.
    QTest::newRow("3x1 to 5x1") << QSize(3, 1) << QRect(0, 0, 3, 1) << QSize(5, 1)
                                << grid({{0, 0}, {0, 0}, {1, 0}, {1, 0}, {2, 0}});
    QTest::newRow("same size copies") << QSize(3, 2) << QRect(0, 0, 3, 2) << QSize(3, 2)
                                      << grid({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}});
    // The source starts at (1, 1). Column i comes from 1 + i * 2 / 4, which is 1, 1, 2, 2.
    QTest::newRow("source part") << QSize(4, 3) << QRect(1, 1, 2, 2) << QSize(4, 2)
                                 << grid({{1, 1}, {1, 1}, {2, 1}, {2, 1}, {1, 2}, {1, 2}, {2, 2}, {2, 2}});
}

void TestDibImage::drawIsNearestNeighbour()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, source);
    QFETCH(QSize, dest);
    QFETCH(QVector<QPoint>, expected);

    const QString path = SaveGrid(QString("grid%1x%2.bmp").arg(picture.width()).arg(picture.height()),
                                  picture.width(), picture.height());
    CDibImage image;
    QCOMPARE(image.Load(path), S_OK_STATUS);
    // Drawn at (1, 1) on a larger target: the frame around it stays untouched.
    QImage target = Target(dest.width() + 2, dest.height() + 2);
    QPainter painter(&target);
    QVERIFY(image.Draw(painter, 1, 1, dest.width(), dest.height(), source.x(), source.y(), source.width(),
                       source.height()));
    painter.end();
    // Every target pixel is checked: cells inside the destination against the expected source
    // colour, and the one-pixel frame against the sentinel.
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const bool inside = x >= 1 && y >= 1 && x <= dest.width() && y <= dest.height();
            const QPoint from = inside ? expected[(y - 1) * dest.width() + (x - 1)] : QPoint();
            const QRgb want = inside ? GridColour(from.x(), from.y()) : kSentinel;
            // Reports the first wrong pixel with both colours in hex.
            if (target.pixel(x, y) != want)
                QFAIL(qPrintable(QString("pixel (%1, %2) is %3, expected %4")
                                     .arg(x).arg(y).arg(target.pixel(x, y), 8, 16).arg(want, 8, 16)));
        }
    }
}

void TestDibImage::drawClipsToTheDevice()
{
    // A destination far larger than the device, partly off it: only the visible
    // part is drawn, still sampled from the whole rectangle.
    CDibImage image;
    QCOMPARE(image.Load(SaveGrid("clip.bmp", 2, 2)), S_OK_STATUS);
    QImage target = Target(4, 4);
    QPainter painter(&target);
    // Device column x lies 100000 + x into the destination, so the source column is 100000 * 2 /
    // 200000 = 1. The row for y is y * 2 / 100000 = 0 for y up to 3.
    QVERIFY(image.Draw(painter, -100000, 0, 200000, 100000, 0, 0, 2, 2));
    painter.end();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(target.pixel(x, y), GridColour(1, 0));  // right half, top half of the picture
}

void TestDibImage::failedLoadLeavesObjectEmpty_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");  // written unless null
    // Read from the files initTestCase wrote.
    const QByteArray gif = ReadBytes(Path("six.gif"));
    const QByteArray bmp = ReadBytes(Path("rgb24.bmp"));
    // A null content means nothing is written, so the path does not exist.
    QTest::newRow("missing path") << "does-not-exist.jpg" << QByteArray();
    // An empty name stands for the temporary directory itself.
    QTest::newRow("directory") << "" << QByteArray();
    QTest::newRow("text file") << "notes.jpg" << QByteArray("This is not a picture.\n");
    // QByteArray("") is empty but not null, so an empty file is written.
    QTest::newRow("empty file") << "empty.bmp" << QByteArray("");
    QTest::newRow("block only") << "block.gif" << TextBlock();
    // 13 bytes are the 6-byte signature and the 7-byte screen descriptor.
    QTest::newRow("GIF header only") << "short.gif" << gif.left(13);
    // 54 bytes are the 14-byte file header and the 40-byte info header.
    QTest::newRow("BMP header only") << "short.bmp" << bmp.left(54);
    QByteArray codeSize12 = GifBytesWithCodeSize(GifSpec{1, 1, 0, 0, 1, 1, kSixColours, {}, false, 0, {1}}, 2);
    // Ten bytes past the separator lies the minimum code size byte, after the eight position and
    // size bytes and the packed byte.
    codeSize12[codeSize12.indexOf(',') + 10] = 12;
    QTest::newRow("GIF minimum code size 12") << "codes12.gif" << codeSize12;
    // Only the formats a carrier can be, whatever else Qt could read.
    QTest::newRow("SVG named .jpg")
        << "drawing.jpg" << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>\n");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage square(4, 4, QImage::Format_RGB32);
    square.fill(Qt::green);
    square.save(&buffer, "PNG");
    QTest::newRow("PNG named .jpg") << "png.jpg" << png;
}

void TestDibImage::failedLoadLeavesObjectEmpty()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString path = file.isEmpty() ? m_dir.path() : Path(file);
    if (!content.isNull())
        QVERIFY(WriteBytes(path, content));

    CDibImage image;
    // Starting from a loaded picture proves that a failed Load drops it.
    QCOMPARE(image.Load(Path("rgb24.bmp")), S_OK_STATUS);  // a failure must also drop what was held
    QCOMPARE(image.Load(path), E_FAIL_STATUS);
    QVERIFY(image.IsNull());
    QCOMPARE(image.GetWidth(), 0);
    QCOMPARE(image.GetHeight(), 0);
    QCOMPARE(image.BitsPerPixel(), 0);
    QCOMPARE(image.Pitch(), 0);
    QVERIFY(image.TopRow() == nullptr);
}

void TestDibImage::appendedBlockChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    // Only extensions that have an other.* file from MakeFormatFiles can appear here.
    for (const char* file : {"colour.jpg", "grey.jpg", "six.gif", "mono.bmp", "indexed4.bmp", "indexed8.bmp",
                             "rgb555.bmp", "rgb24.bmp", "argb32.bmp"})
        QTest::newRow(file) << QString(file);
}

void TestDibImage::appendedBlockChangesNothing()
{
    QFETCH(QString, file);
    const QByteArray original = ReadBytes(Path(file));
    // A text block, then a file block that itself holds another picture of the
    // same format, then both: the carrier must decode as the bare image.
    const QByteArray other = ReadBytes(Path("other." + file.section('.', -1)));
    // An empty read would mean the matching other.* file is missing.
    QVERIFY(!other.isEmpty());
    // The third tail hides the carrier's own bytes, so a second copy of the same picture follows
    // the first.
    const QList<QByteArray> tails = {TextBlock(), FileBlock(other), TextBlock() + FileBlock(original)};

    CDibImage bare;
    QCOMPARE(bare.Load(Path(file)), S_OK_STATUS);
    for (int i = 0; i < tails.size(); ++i) {
        // Each tail gets its own file name.
        const QString carrier = Path(QString("carrier%1-%2").arg(i).arg(file));
        QVERIFY(WriteBytes(carrier, original + tails[i]));
        CDibImage loaded;
        QCOMPARE(loaded.Load(carrier), S_OK_STATUS);
        QCOMPARE(loaded.GetWidth(), bare.GetWidth());
        QCOMPARE(loaded.GetHeight(), bare.GetHeight());
        QCOMPARE(loaded.BitsPerPixel(), bare.BitsPerPixel());
        QCOMPARE(loaded.Pitch(), bare.Pitch());
        QCOMPARE(loaded.HasAlpha(), bare.HasAlpha());
        QCOMPARE(loaded.Palette(), bare.Palette());
        QCOMPARE(HeldRows(loaded), HeldRows(bare));
    }
}

void TestDibImage::destroyOnEmptyObject()
{
    CDibImage image;
    QVERIFY(image.IsNull());
    // Destroy on an object that holds nothing leaves it empty.
    image.Destroy();  // nothing held: nothing happens
    QVERIFY(image.IsNull());
    QCOMPARE(image.GetWidth(), 0);
    QCOMPARE(image.Pitch(), 0);

    QImage target = Target(2, 2);
    QPainter painter(&target);
    // Draw reports failure for an empty object and leaves the target untouched.
    QVERIFY(!image.Draw(painter, 0, 0, 2, 2, 0, 0, 1, 1));
    painter.end();
    QCOMPARE(target.pixel(0, 0), kSentinel);

    QCOMPARE(image.Load(Path("six.gif")), S_OK_STATUS);
    image.Destroy();
    QVERIFY(image.IsNull());
    QCOMPARE(image.GetWidth(), 0);
    QCOMPARE(image.GetHeight(), 0);
    QCOMPARE(image.BitsPerPixel(), 0);
    QVERIFY(image.Palette().isEmpty());
    // A second Destroy on an emptied object keeps it empty.
    image.Destroy();  // twice is harmless
    QVERIFY(image.IsNull());
}

QTEST_MAIN(TestDibImage)
#include "test_dib_image.moc"
