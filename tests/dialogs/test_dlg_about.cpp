// The About box: template 100's controls and geometry, the styling of its
// three caption lines, the banner, icon and link cursor, and the web link
// opening the maker's site while the box stays open.

#include "dialogs/dialog_resources.h"
#include "dialogs/dlg_about.h"
#include "dialogs/maker_site.h"
#include "dialogs/shell_open.h"
#include "dialogs/svg_artwork.h"
#include "recording_presenter.h"

#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Records each address given to the shell opener instead of opening it, answers true, and restores
// the previous hook when destroyed.
class ShellCapture {
public:
    ShellCapture()
    {
        m_previous = SetShellOpenHook([this](const QString& address) {
            opened << address;
            return true;
        });
    }
    ~ShellCapture() { SetShellOpenHook(m_previous); }
    QStringList opened;

private:
    ShellOpenHook m_previous;
};

// Exposes the template's unit conversion for geometry checks.
class AboutProbe : public CAboutDlg {
public:
    using CAboutDlg::CAboutDlg;
    // Converts a rectangle from dialog units to pixels with the dialog's own units, for comparing
    // against template rectangles.
    QRect du(const QRect& rect) const { return units().toPixels(rect); }
};

// Null when the item is not a CLinkLabel.
CLinkLabel* label(const CAboutDlg& dialog, int id)
{
    return qobject_cast<CLinkLabel*>(dialog.GetDlgItem(id));
}

} // namespace

class TestDlgAbout : public QObject {
    Q_OBJECT
private slots:
    // The DPI is pinned at 96 before each test function so dialog-unit conversions yield the same
    // pixels on any screen; cleanup sets the override back to 0.
    void init() { SetScreenDpiOverride(96); }
    void cleanup() { SetScreenDpiOverride(0); }

    void templateControls_data();
    void templateControls();
    void picturesAndFrames();
    void captionStyling_data();
    void captionStyling();
    void captionsFitTheirControls();
    void onlyTheLinkTakesPressesAndShowsTheHand();
    void linkOpensSiteAndBoxStaysOpen();
    void linkPressDuringModalRunLeavesBoxOpen();
    void linkWithoutBrowserSaysWhatIsMissing();
    void captionsReadableOnDarkPalette();
};

void TestDlgAbout::templateControls_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QRect>("du");
    // The version comes from the project (CMake's PROJECT_VERSION), as for --version.
    QTest::newRow("version") << 1023 << "Version " TAVRISK_PROJECT_VERSION << SS_RIGHT << QRect(154, 49, 76, 14);
    QTest::newRow("copyright") << 1024 << "Copyright (C) 2026 Orvane, MIT License" << SS_LEFT
                               << QRect(66, 88, 147, 13);
    QTest::newRow("web site") << 1025 << QString::fromLatin1(kMakerWebSite) << SS_LEFT << QRect(66, 101, 115, 14);
}

void TestDlgAbout::templateControls()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(unsigned, style);
    QFETCH(QRect, du);
    AboutProbe dialog;
    // The dialog's size is the template's 238 by 145 dialog units converted to pixels.
    QCOMPARE(dialog.templateId(), 100);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Orvane Tavrisk"));
    QCOMPARE(dialog.size(), dialog.units().toPixels(QSize(238, 145)));
    CLinkLabel* line = label(dialog, id);
    QVERIFY(line);
    QVERIFY(line->HasWindow());
    QCOMPARE(line->GetDlgCtrlID(), id);
    QCOMPARE(dialog.GetDlgItemText(id), text);
    // SS_TYPEMASK isolates the static's alignment type from its other style bits.
    QCOMPARE(line->GetStyle() & SS_TYPEMASK, style);
    QCOMPARE(line->geometry(), dialog.du(du));

    auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->geometry(), dialog.du(QRect(93, 122, 50, 16)));
}

void TestDlgAbout::picturesAndFrames()
{
    AboutProbe dialog;
    CSvgPicture* banner = nullptr;
    CSvgPicture* icon = nullptr;
    int frames = 0;
    for (QObject* child : dialog.children()) {
        if (auto* picture = qobject_cast<CSvgPicture*>(child))
            (picture->width() > 100 ? banner : icon) = picture;
        if (auto* frame = qobject_cast<QGroupBox*>(child)) {
            QVERIFY(frame->title().isEmpty());
            ++frames;
        }
    }
    QVERIFY(banner && icon);
    // Each picture takes its top-left from the template rectangle but keeps a fixed pixel size,
    // not the converted template size.
    QCOMPARE(banner->geometry(), QRect(dialog.du(QRect(7, 7, 223, 38)).topLeft(), QSize(335, 61)));
    QCOMPARE(icon->geometry(), QRect(dialog.du(QRect(12, 91, 21, 20)).topLeft(), QSize(32, 32)));
    QVERIFY(banner->isValid() && icon->isValid());
    QCOMPARE(frames, 2);
    // The banner is drawn artwork, not an empty picture.
    const QImage drawn = banner->grab().toImage();
    // Passes if the top-left pixel differs from either a middle pixel or the opposite corner.
    QVERIFY(drawn.pixelColor(0, 0) != drawn.pixelColor(100, 30) || drawn.pixelColor(0, 0) != drawn.pixelColor(334, 60));
}

void TestDlgAbout::captionStyling_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<COLORREF>("color");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("face");   // empty: the dialog's face
    // COLORREF holds 0x00BBGGRR, so 0x000080FF has red FF and green 80, and 0x00FF0000 is pure
    // blue; height is a negative LOGFONT height.
    QTest::newRow("version: bold orange 10 pt") << 1023 << COLORREF(0x000080FF) << 700 << false << -13 << QString();
    QTest::newRow("copyright: black Arial 8 pt") << 1024 << COLORREF(0) << 400 << false << -10 << "Arial";
    QTest::newRow("web site: blue underlined 9 pt") << 1025 << COLORREF(0x00FF0000) << 400 << true << -12 << QString();
}

void TestDlgAbout::captionStyling()
{
    QFETCH(int, id);
    QFETCH(COLORREF, color);
    QFETCH(int, weight);
    QFETCH(bool, underline);
    QFETCH(int, height);
    QFETCH(QString, face);
    CAboutDlg dialog;
    dialog.show();   // runs OnInitDialog
    CLinkLabel* line = label(dialog, id);
    QCOMPARE(line->captionColor(), color);
    QCOMPARE(line->logFont().lfWeight, weight);
    QCOMPARE(line->logFont().lfUnderline != 0, underline);
    QCOMPARE(line->logFont().lfItalic, 0);
    QCOMPARE(line->logFont().lfHeight, height);
    const QString expectedFace = face.isEmpty() ? dialog.font().family() : face;
    QCOMPARE(LogFontFaceName(line->logFont()), expectedFace);
    QCOMPARE(line->captionFont().family(), expectedFace);
    // The Qt font's pixel size must be the LOGFONT height with its sign flipped.
    QCOMPARE(line->captionFont().pixelSize(), -height);
    QCOMPARE(line->captionFont().bold(), weight == 700);
    QCOMPARE(line->captionFont().underline(), underline);

    // The caption is painted in its colour.
    QImage image(line->size(), QImage::Format_RGB32);
    line->render(&image);
    const QColor ink = ColorRefToQColor(color);
    bool found = false;
    // At least one pixel must be exactly the caption colour; antialiased edges may be other
    // shades.
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x)
            found = image.pixelColor(x, y) == ink;
    QVERIFY(found);
}

// The longer copyright line (it names the licence) and the version line are
// shown whole in their template rectangles, in their own fonts.
void TestDlgAbout::captionsFitTheirControls()
{
    CAboutDlg dialog;
    dialog.show();
    for (int id : {1023, 1024, 1025}) {
        CLinkLabel* line = label(dialog, id);
        // The text's advance in the caption's own font must not exceed the control's width.
        const int textWidth = QFontMetrics(line->captionFont()).horizontalAdvance(line->GetWindowText());
        QVERIFY2(textWidth <= line->width(),
                 qPrintable(QStringLiteral("%1: %2 > %3").arg(id).arg(textWidth).arg(line->width())));
    }
}

void TestDlgAbout::onlyTheLinkTakesPressesAndShowsTheHand()
{
    CAboutDlg dialog;
    dialog.show();
    CLinkLabel* link = label(dialog, 1025);
    QCOMPARE(link->linkKind(), int(CLinkLabel::WebLink));
    QVERIFY(!link->notifiesParent());
    QCOMPARE(link->linkTarget(), QString::fromLatin1(kMakerWebSiteUrl));
    // The link's target ends with a slash while its visible text does not.
    QVERIFY(link->linkTarget().endsWith(QLatin1Char('/')));
    QVERIFY(!link->GetWindowText().endsWith(QLatin1Char('/')));
    // childAt finds the link at its centre, so it takes mouse presses; the two other captions
    // below are passed over by childAt and set no cursor.
    QCOMPARE(dialog.childAt(link->geometry().center()), link);
    QCOMPARE(link->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(link->cursor().hotSpot(), QPoint(5, 0));
    QCOMPARE(link->cursor().pixmap().size(), QSize(32, 32));

    for (int id : {1023, 1024}) {
        CLinkLabel* line = label(dialog, id);
        QVERIFY(!(line->GetStyle() & SS_NOTIFY));
        QVERIFY(dialog.childAt(line->geometry().center()) != line);
        QVERIFY(!line->testAttribute(Qt::WA_SetCursor));
    }
}

void TestDlgAbout::linkOpensSiteAndBoxStaysOpen()
{
    ShellCapture shell;
    CAboutDlg dialog;
    dialog.show();
    for (int id : {1023, 1024})
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, label(dialog, id)->geometry().center());
    QVERIFY(shell.opened.isEmpty());
    QTest::mouseClick(label(dialog, 1025), Qt::LeftButton);
    QCOMPARE(shell.opened, QStringList{QStringLiteral("http://www.orvane.example.com/")});
    QVERIFY(dialog.isVisible());
    // The box neither accepted nor rejected: the link left it running.
    QCOMPARE(dialog.result(), 0);
}

void TestDlgAbout::linkPressDuringModalRunLeavesBoxOpen()
{
    ShellCapture shell;
    CAboutDlg dialog;
    bool openAfterPress = false;
    // With a zero timeout this runs inside DoModal's event loop: it clicks the link, notes whether
    // the box is still visible, then Escape ends the run with IDCANCEL.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(label(dialog, 1025), Qt::LeftButton);
        openAfterPress = dialog.isVisible();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
    QVERIFY(openAfterPress);
    QCOMPARE(shell.opened.size(), 1);
}

// No browser on the desktop: the opener (a stand-in xdg-open on PATH that
// answers as the real one does then) says so, and a box tells the user.
void TestDlgAbout::linkWithoutBrowserSaysWhatIsMissing()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Placed first on PATH, this script is the xdg-open found, and it exits with status 3; the
        // box text expected below is what the dialog must show for that status.
        script.write("#!/bin/sh\nexit 3\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
    RecordingPresenter boxes;
    CAboutDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, label(dialog, 1025)->geometry().center());
    // PATH is restored straight after the click; QTRY_COMPARE keeps running the event loop until
    // the box is recorded or it times out.
    qputenv("PATH", oldPath);
    QTRY_COMPARE(boxes.texts(), QStringList{QStringLiteral(
                                    "Unable to open the link:\nhttp://www.orvane.example.com/\n"
                                    "No web browser is set up on this desktop.")});
    QVERIFY(dialog.isVisible());
}

namespace {
// Relative luminance and contrast ratio as the accessibility guidelines define them.
double Luminance(const QColor& c)
{
    // Each channel is linearised from sRGB before weighting. Example: white has luminance 1 and
    // black 0, so their contrast is 1.05 / 0.05 = 21.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// A dark desktop palette: the three lines keep their fixed colours, and what
// lies behind them keeps them readable. Orange on the classic light face is
// the box's own design, at a contrast of about 2.2; black and blue do far better.
void TestDlgAbout::captionsReadableOnDarkPalette()
{
    const QPalette original = QApplication::palette();
    // A palette built from the single colour 0x353535 gives the dark desktop.
    QApplication::setPalette(QPalette(QColor(0x35, 0x35, 0x35)));
    // Delivers the palette change events now, before the dialog is built.
    QCoreApplication::sendPostedEvents();
    {
        CAboutDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (int id : {1023, 1024, 1025}) {
            CLinkLabel* line = label(dialog, id);
            const QImage shot = line->grab().toImage();
            QMap<QRgb, int> counts;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    ++counts[shot.pixel(x, y)];
            QRgb background = 0;
            // The background is the most frequent pixel colour in the grab; on a tie, the smaller
            // QRgb wins because it is met first in the map and only a strictly greater count
            // replaces it.
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > counts.value(background))
                    background = it.key();
            const QColor ink = ColorRefToQColor(line->captionColor());
            QVERIFY(counts.contains(ink.rgb()));  // drawn in its fixed colour
            // A ratio of at least 2.0 is required against that background, below the classic
            // orange's 2.2.
            QVERIFY2(Contrast(ink, QColor(background)) >= 2.0,
                     qPrintable(QStringLiteral("line %1: contrast %2").arg(id).arg(Contrast(ink, QColor(background)))));
        }
    }
    // The original palette is restored and its events flushed, so later test functions do not run
    // on the dark palette.
    QApplication::setPalette(original);
    QCoreApplication::sendPostedEvents();
}

QTEST_MAIN(TestDlgAbout)
#include "test_dlg_about.moc"
