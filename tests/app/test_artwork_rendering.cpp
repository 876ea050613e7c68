// The artwork as the screen shows it, at whatever scale factor this test runs
// under (ctest runs it at 1, 1.5 and 2): the About banner and icon and the
// toolbar images, grabbed from the real widgets, must match their SVG drawn
// for the screen's own pixels -- not a smaller bitmap blown up.

#include "app_test_support.h"

#include "app/app_resources.h"
#include "app/main_frame.h"
#include "app/main_toolbar.h"
#include "dialogs/dialog_resources.h"
#include "dialogs/dlg_about.h"
#include "dialogs/svg_artwork.h"
#include "framework/command_actions.h"
#include "framework/command_ids.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdlib>

namespace {

// The SVG drawn here on its own into deviceSize pixels, over background. A
// picture painted as vectors fills its logical size times the ratio exactly
// (a fraction of a pixel at 150 %); an icon is drawn into whole pixels.
QImage Expected(const QString& path, const QSizeF& deviceSize, const QColor& background, QSize imageSize = {})
{
    if (imageSize.isEmpty())
        imageSize = QSize(int(std::ceil(deviceSize.width())), int(std::ceil(deviceSize.height())));
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), deviceSize));
    painter.end();
    return image;
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24
        && std::abs(qBlue(a) - qBlue(b)) <= 24;
}

// Share of the expected picture's opaque pixels that differ in shot when the
// picture is laid at offset (device pixels).
double Mismatch(const QImage& shot, const QImage& expected, const QPoint& offset)
{
    int compared = 0;
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            if (qAlpha(want) != 255)
                continue;
            const QPoint at(x + offset.x(), y + offset.y());
            ++compared;
            if (!shot.rect().contains(at) || !Near(shot.pixel(at), want))
                ++differing;
        }
    }
    return compared ? double(differing) / compared : 1.0;
}

// The best fit of expected anywhere in shot (an icon is centred by the style).
double BestMismatch(const QImage& shot, const QImage& expected)
{
    double best = 1.0;
    for (int y = 0; y + expected.height() <= shot.height(); ++y)
        for (int x = 0; x + expected.width() <= shot.width(); ++x)
            best = std::min(best, Mismatch(shot, expected, QPoint(x, y)));
    return best;
}

} // namespace

class TestArtworkRendering : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInfo("device pixel ratio %g", qApp->devicePixelRatio()); }
    void aboutPicturesAreSharp();
    void toolbarImagesAreSharp();
};

void TestArtworkRendering::aboutPicturesAreSharp()
{
    CAboutDlg about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    int checked = 0;
    for (CSvgPicture* picture : about.findChildren<CSvgPicture*>()) {
        const bool banner = picture->width() > 100;
        const QImage shot = picture->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const qreal ratio = shot.devicePixelRatio();
        const QSizeF drawn = QSizeF(banner ? kAboutBannerSize : kAppIconSize) * ratio;
        QVERIFY(std::abs(shot.width() - drawn.width()) < 1 && std::abs(shot.height() - drawn.height()) < 1);
        const QImage expected = banner ? Expected(AboutBannerPath(), drawn, Qt::black, shot.size())
                                       : Expected(AppIconPath(), drawn, Qt::transparent, shot.size());
        const double mismatch = Mismatch(shot, expected, QPoint(0, 0));
        QVERIFY2(mismatch < 0.01, qPrintable(QStringLiteral("%1: %2 of the pixels differ")
                                                 .arg(banner ? "banner" : "icon").arg(mismatch)));
        ++checked;
    }
    QCOMPARE(checked, 2);
}

void TestArtworkRendering::toolbarImagesAreSharp()
{
    ScriptedDocumentUserInterface ui;
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Enabled buttons show the drawing itself (disabled ones a greyed copy).
    const struct { int id; const char* name; } buttons[] = {{ID_FILE_OPEN, "open"}, {ID_HELP_CONTENT, "help"}};
    for (const auto& button : buttons) {
        QToolButton* widget = nullptr;
        for (QAction* action : frame.toolBar()->actions())
            if (frame.binder().commandId(action) == button.id)
                widget = qobject_cast<QToolButton*>(frame.toolBar()->widgetForAction(action));
        QVERIFY(widget && widget->isEnabled());
        const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage expected = Expected(QStringLiteral(":/app/toolbar_%1.svg").arg(QLatin1String(button.name)),
                                         QSizeF(kToolbarImageSize * shot.devicePixelRatio()), Qt::transparent);
        const double mismatch = BestMismatch(shot, expected);
        QVERIFY2(mismatch < 0.01, qPrintable(QStringLiteral("%1: %2 of the pixels differ").arg(button.name).arg(mismatch)));
    }
}

QTEST_MAIN(TestArtworkRendering)
#include "test_artwork_rendering.moc"
