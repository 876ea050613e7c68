// The picture as the screen shows it, at whatever scale factor this test runs
// under (ctest runs it at 1 and at 2, see CMakeLists.txt): the view and the
// data-entry preview are grabbed and read at all four corners of a picture
// whose quarters have four colours, so a picture cut short on any side shows.

#include "app_test_support.h"

#include "dialogs/dlg_hide_data.h"
#include "dialogs/hide_data_preview.h"
#include "document/tavrisk_doc.h"
#include "document/tavrisk_view.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

const QRgb kTopLeft = qRgb(255, 0, 0);
const QRgb kTopRight = qRgb(0, 160, 0);
const QRgb kBottomLeft = qRgb(0, 0, 255);
const QRgb kBottomRight = qRgb(255, 200, 0);

// A w x h BMP (exact colours) whose four quarters are the four colours above.
bool WriteQuarters(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, QColor(kTopLeft));
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(kTopRight));
    painter.fillRect(0, h / 2, w / 2, h - h / 2, QColor(kBottomLeft));
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(kBottomRight));
    painter.end();
    return image.save(path, "BMP");
}

// The grabbed pixel at logical point (x, y), whatever the device pixel ratio.
QRgb LogicalPixel(const QImage& grab, int x, int y)
{
    const qreal ratio = grab.devicePixelRatio();
    return grab.pixel(int(x * ratio), int(y * ratio));
}

// Checks the four corners of the picture drawn at logical rect `drawn`, two
// logical pixels in from each edge, and that nothing of it lies beyond.
void VerifyQuarters(const QImage& grab, const QRect& drawn, const QSize& widgetSize)
{
    const int l = drawn.left() + 2;
    const int t = drawn.top() + 2;
    const int r = drawn.right() - 2;
    const int b = drawn.bottom() - 2;
    QCOMPARE(QColor(LogicalPixel(grab, l, t)), QColor(kTopLeft));
    QCOMPARE(QColor(LogicalPixel(grab, r, t)), QColor(kTopRight));
    QCOMPARE(QColor(LogicalPixel(grab, l, b)), QColor(kBottomLeft));
    QCOMPARE(QColor(LogicalPixel(grab, r, b)), QColor(kBottomRight));
    if (drawn.right() + 2 < widgetSize.width())
        QVERIFY(LogicalPixel(grab, drawn.right() + 2, t) != kTopRight);
    if (drawn.bottom() + 2 < widgetSize.height())
        QVERIFY(LogicalPixel(grab, l, drawn.bottom() + 2) != kBottomLeft);
}

} // namespace

class TestViewRendering : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void viewShowsTheWholePicture_data();
    void viewShowsTheWholePicture();
    void viewSamplesAtDevicePixels();
    void previewShowsTheWholePicture_data();
    void previewShowsTheWholePicture();

private:
    QTemporaryDir m_files;
};

void TestViewRendering::initTestCase()
{
    QVERIFY(m_files.isValid());
    qInfo("device pixel ratio %g", qApp->devicePixelRatio());
}

void TestViewRendering::viewShowsTheWholePicture_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("natural size") << QSize(400, 300) << QSize(200, 100) << QSize(200, 100);
    QTest::newRow("shrunk to the width") << QSize(400, 400) << QSize(800, 600) << QSize(400, 299);
    QTest::newRow("shrunk to the height") << QSize(400, 300) << QSize(100, 400) << QSize(75, 300);
    QTest::newRow("odd sizes") << QSize(333, 211) << QSize(517, 389) << QSize(280, 211);
}

void TestViewRendering::viewShowsTheWholePicture()
{
    QFETCH(QSize, client);
    QFETCH(QSize, picture);
    QFETCH(QSize, drawn);
    const QString path = m_files.filePath(QStringLiteral("view-%1x%2.bmp").arg(picture.width()).arg(picture.height()));
    QVERIFY(WriteQuarters(path, picture.width(), picture.height()));
    ScriptedDocumentUserInterface ui;
    CTavriskDoc document(ui);
    QVERIFY(document.OnOpenDocument(path));
    CTavriskView view(document, ui);
    view.resize(client);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.lastDrawnSize(), drawn);  // once decoded off the UI thread

    const QImage grab = view.grab().toImage();
    QCOMPARE(view.lastDrawnSize(), drawn);
    VerifyQuarters(grab, QRect(QPoint(0, 0), drawn), client);
    QVERIFY(ui.messages().isEmpty());
}

void TestViewRendering::viewSamplesAtDevicePixels()
{
    // Columns alternately black and white, one pixel each: shrunk by half on
    // a screen of ratio 2, every column still has a device pixel of its own.
    const QString path = m_files.filePath(QStringLiteral("stripes.bmp"));
    QImage stripes(800, 600, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QVERIFY(stripes.save(path, "BMP"));
    ScriptedDocumentUserInterface ui;
    CTavriskDoc document(ui);
    QVERIFY(document.OnOpenDocument(path));
    CTavriskView view(document, ui);
    view.resize(400, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.lastDrawnSize(), QSize(400, 299));

    const QImage grab = view.grab().toImage();
    QCOMPARE(view.lastDrawnSize(), QSize(400, 299));
    const int devicePixels = qRound(400 * grab.devicePixelRatio());
    for (int x = 0; x < devicePixels; ++x) {
        const int column = x * 800 / devicePixels;  // nearest neighbour, no blending
        const QRgb expected = column % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        QCOMPARE(QColor(grab.pixel(x, 20)), QColor(expected));
    }
}

void TestViewRendering::previewShowsTheWholePicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("wider than tall") << QSize(400, 200);
    QTest::newRow("taller than wide") << QSize(300, 400);
    QTest::newRow("square") << QSize(250, 250);
}

void TestViewRendering::previewShowsTheWholePicture()
{
    QFETCH(QSize, picture);
    const QString path =
        m_files.filePath(QStringLiteral("preview-%1x%2.bmp").arg(picture.width()).arg(picture.height()));
    QVERIFY(WriteQuarters(path, picture.width(), picture.height()));
    auto decoded = std::make_shared<CDibImage>();
    QCOMPARE(decoded->Load(path), S_OK_STATUS);
    CDlgHideData dlg;
    dlg.m_strImagePath = path;
    dlg.m_pPicture = decoded;  // as the document hands over its view's picture
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    CHideDataPreview* preview = dlg.preview();
    const QImage grab = preview->grab().toImage();
    const QSize box = preview->size();
    const QSize drawn = PreviewDrawSize(box.width(), box.height(), picture.width(), picture.height());
    QVERIFY2(QRect(QPoint(0, 0), box).contains(QRect(QPoint(0, 0), drawn)), "the fixture fits the box");
    const QRect shown(QPoint(0, 0), drawn);
    VerifyQuarters(grab, shown, box);
    dlg.close();
}

QTEST_MAIN(TestViewRendering)
#include "test_view_rendering.moc"
