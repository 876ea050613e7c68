// The image view: the fit arithmetic, the kept picture following the file on
// disk, decoding off the UI thread, and the load-failure message (after the
// paint, one at a time).

#include "app_test_support.h"
#include "held_decodes.h"

#include "document/tavrisk_doc.h"
#include "document/tavrisk_view.h"
#include "document/view_fit.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {
// Counts how deep message boxes nest, and paints the view again while a box
// is up, as the box's own appearance can make the window system do.
class NestingUserInterface : public ScriptedDocumentUserInterface {
public:
    CTavriskView* view = nullptr;
    int depth = 0;
    int maxDepth = 0;

    int ShowMessage(const QString& text, unsigned type) override
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (view) {
            view->repaint();
            QCoreApplication::processEvents();
        }
        const int answer = ScriptedDocumentUserInterface::ShowMessage(text, type);
        --depth;
        return answer;
    }
};

QRgb PixelAt(CTavriskView& view, int x, int y)
{
    return view.grab().toImage().pixel(x, y);
}

// Waits until no decode of the view's picture is under way and its outcome
// has been handled.
bool DecodeSettled(CTavriskView& view)
{
    const bool settled = QTest::qWaitFor([&] { return !view.GetDocument()->IsPictureDecoding(); });
    SettleEvents();
    return settled;
}
} // namespace

class TestView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fit_data();
    void fit();
    void drawsFittedAtTopLeft();
    void emptyPathDrawsNothing();
    void decodesOffTheUiThreadAndPaintsWhenReady();
    void keepsPictureUntilFileChanges_data();
    void keepsPictureUntilFileChanges();
    void failureShownAfterPaintOncePerPaint();
    void failureNeverStacks();

private:
    QTemporaryDir m_files;
};

void TestView::initTestCase()
{
    QVERIFY(m_files.isValid());
}

void TestView::fit_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("smaller: natural size") << QSize(400, 300) << QSize(50, 40) << QSize(50, 40);
    QTest::newRow("single-precision ratio truncates") << QSize(400, 400) << QSize(800, 600) << QSize(400, 299);
    QTest::newRow("same size scales") << QSize(400, 300) << QSize(400, 300) << QSize(400, 299);
    QTest::newRow("one larger on both sides") << QSize(641, 481) << QSize(640, 480) << QSize(640, 480);
    QTest::newRow("width equal") << QSize(640, 481) << QSize(640, 480) << QSize(640, 479);
    QTest::newRow("tall: height decides") << QSize(400, 300) << QSize(100, 400) << QSize(75, 300);
    QTest::newRow("wide: same size through scaling") << QSize(400, 300) << QSize(400, 100) << QSize(400, 100);
    QTest::newRow("client empty") << QSize(0, 0) << QSize(10, 10) << QSize(0, 0);
}

void TestView::fit()
{
    QFETCH(QSize, client);
    QFETCH(QSize, picture);
    QFETCH(QSize, drawn);
    QCOMPARE(FitPictureSize(client.width(), client.height(), picture.width(), picture.height()), drawn);
}

void TestView::drawsFittedAtTopLeft()
{
    const QString path = m_files.filePath(QStringLiteral("wide.bmp"));
    QVERIFY(WritePicture(path, 800, 600, Qt::red));
    ScriptedDocumentUserInterface ui;
    CTavriskDoc document(ui);
    QVERIFY(document.OnOpenDocument(path));
    CTavriskView view(document, ui);
    view.resize(400, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.lastDrawnSize(), QSize(400, 299));  // drawn once decoded
    QCOMPARE(PixelAt(view, 0, 0), qRgb(255, 0, 0));
    QCOMPARE(PixelAt(view, 399, 298), qRgb(255, 0, 0));
    QVERIFY(PixelAt(view, 399, 299) != qRgb(255, 0, 0));  // the erased background
    QVERIFY(ui.messages().isEmpty());
}

void TestView::emptyPathDrawsNothing()
{
    ScriptedDocumentUserInterface ui;
    CTavriskDoc document(ui);
    QVERIFY(document.OnNewDocument());
    CTavriskView view(document, ui);
    view.resize(100, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(view.lastDrawnSize(), QSize());
    QCOMPARE(document.pictureCache().DecodeCount(), 0);
    QVERIFY(ui.messages().isEmpty());
}

// The paint never waits for the picture: while its decode waits its turn the
// window is painted (blank) and resized as often as asked, with one decode
// under way; once the picture is ready the view draws it by itself.
void TestView::decodesOffTheUiThreadAndPaintsWhenReady()
{
    const QString path = m_files.filePath(QStringLiteral("later.bmp"));
    QVERIFY(WritePicture(path, 30, 20, Qt::red));
    ScriptedDocumentUserInterface ui;
    CTavriskDoc document(ui);
    QVERIFY(document.OnOpenDocument(path));
    CTavriskView view(document, ui);
    HeldDecodes held;
    view.resize(100, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    QCOMPARE(view.lastDrawnSize(), QSize());
    QVERIFY(document.IsPictureDecoding());
    view.resize(120, 90);
    view.repaint();
    QCOMPARE(view.lastDrawnSize(), QSize());
    QCOMPARE(document.pictureCache().DecodeCount(), 1);

    held.release();
    QTRY_COMPARE(view.lastDrawnSize(), QSize(30, 20));
    QCOMPARE(PixelAt(view, 5, 5), qRgb(255, 0, 0));
    QCOMPARE(document.pictureCache().DecodeCount(), 1);
    QVERIFY(ui.messages().isEmpty());
}

void TestView::keepsPictureUntilFileChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("grown (data appended)") << "grow";
    QTest::newRow("rewritten at the same size, new time") << "touch";
    QTest::newRow("replaced by another file") << "rename";
}

void TestView::keepsPictureUntilFileChanges()
{
    QFETCH(QString, change);
    const QString path = m_files.filePath(QStringLiteral("change-%1.bmp").arg(change));
    QVERIFY(WritePicture(path, 20, 20, Qt::red));
    ScriptedDocumentUserInterface ui;
    CTavriskDoc document(ui);
    QVERIFY(document.OnOpenDocument(path));
    CTavriskView view(document, ui);
    view.resize(100, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.lastDrawnSize(), QSize(20, 20));
    view.repaint();
    view.repaint();
    QCOMPARE(document.pictureCache().DecodeCount(), 1);  // kept between paints
    QCOMPARE(PixelAt(view, 5, 5), qRgb(255, 0, 0));

    if (change == QLatin1String("grow")) {
        QVERIFY(WritePicture(path, 30, 30, Qt::blue));
    } else if (change == QLatin1String("touch")) {
        const QDateTime before = QFileInfo(path).lastModified();
        QVERIFY(WritePicture(path, 20, 20, Qt::blue));
        // The clock may not have moved between the two writes; make it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(before.addSecs(5), QFileDevice::FileModificationTime));
    } else {
        const QString other = path + QStringLiteral(".new.bmp");
        QVERIFY(WritePicture(other, 20, 20, Qt::blue));
        QFile::remove(path);
        QVERIFY(QFile::rename(other, path));
    }
    view.repaint();
    QCOMPARE(document.pictureCache().DecodeCount(), 2);
    QTRY_COMPARE(PixelAt(view, 5, 5), qRgb(0, 0, 255));
    QCOMPARE(document.pictureCache().DecodeCount(), 2);
    QVERIFY(ui.messages().isEmpty());
}

void TestView::failureShownAfterPaintOncePerPaint()
{
    const QString path = m_files.filePath(QStringLiteral("not-a-picture.jpg"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text, no picture");
    }
    ScriptedDocumentUserInterface ui;
    CTavriskDoc document(ui);
    QVERIFY(document.OnOpenDocument(path));
    CTavriskView view(document, ui);
    view.resize(100, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(DecodeSettled(view));
    const qsizetype before = ui.messages().size();

    view.repaint();
    QCOMPARE(ui.messages().size(), before);  // never from inside the paint
    QTRY_COMPARE(ui.messages().size(), before + 1);  // once the decode has failed
    const UiCall box = ui.calls(UiCallKind::MessageBox).last();
    QCOMPARE(box.text, QStringLiteral("Failed to load image file: '") + path
                           + QStringLiteral("'\nThe file may be in use by another application."));
    QCOMPARE(box.type, 0u);  // MB_OK, no icon named: the rules add the exclamation
    QCOMPARE(view.lastDrawnSize(), QSize());

    // Two paints before the message could show: one message.
    view.repaint();
    view.repaint();
    QVERIFY(DecodeSettled(view));
    QCOMPARE(ui.messages().size(), before + 2);

    // Once the file loads again, the next paint shows it and nothing else.
    QVERIFY(WritePicture(path, 10, 10, Qt::green));
    view.repaint();
    QTRY_COMPARE(view.lastDrawnSize(), QSize(10, 10));
    QCOMPARE(ui.messages().size(), before + 2);
}

void TestView::failureNeverStacks()
{
    const QString path = m_files.filePath(QStringLiteral("missing.gif"));
    NestingUserInterface ui;
    CTavriskDoc document(ui);
    QVERIFY(document.OnOpenDocument(path));
    CTavriskView view(document, ui);
    view.resize(100, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(DecodeSettled(view));
    const qsizetype before = ui.messages().size();

    ui.view = &view;
    view.repaint();
    QTRY_COMPARE(ui.messages().size(), before + 1);
    QVERIFY(DecodeSettled(view));
    // The paint while the box was up added no second box, now or after.
    QCOMPARE(ui.maxDepth, 1);
    QCOMPARE(ui.messages().size(), before + 1);

    // A later paint, the file still missing: the message again.
    ui.view = nullptr;
    view.repaint();
    QTRY_COMPARE(ui.messages().size(), before + 2);
}

QTEST_MAIN(TestView)
#include "test_view.moc"
