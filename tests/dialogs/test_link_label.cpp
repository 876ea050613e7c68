// The link label: caption format, point sizes, painting (gradient bands, blink
// phases, emboss offset, transparency, rotation, ampersand), presses on web
// and mail links, notify-parent mode, cursor and system colour change.

#include "dialogs/link_label.h"
#include "dialogs/shell_open.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

namespace {

// Reaches the timer handler so blinking runs without waiting for the clock.
class BlinkingLabel : public CLinkLabel {
public:
    using CLinkLabel::OnTimer;
};

// Captures the addresses handed to the desktop instead of opening them.
class ShellCapture {
public:
    // Installs a hook that records each address and returns true, so the label sees a successful
    // open and nothing reaches the desktop; the hook that was in place before is kept for the
    // destructor.
    ShellCapture()
    {
        m_previous = SetShellOpenHook([this](const QString& address) {
            opened << address;
            return true;
        });
    }
    // Puts the earlier hook back, so capturing lasts only as long as this object; tests create it
    // before the label so the hook is already in place when the click arrives.
    ~ShellCapture() { SetShellOpenHook(m_previous); }
    QStringList opened;

private:
    // Whatever hook was installed when this capture began, restored on destruction.
    ShellOpenHook m_previous;
};

// A label with a window inside a parent, with a crisp (non-antialiased) font so
// that caption pixels carry exactly the caption colour.
BlinkingLabel* makeLabel(QWidget& parent, const QSize& size, const QString& text, unsigned style = SS_LEFT)
{
    // The parent is 40 pixels larger in each direction, so a label placed at (10, 10) fits with a
    // 10-pixel margin to its left and top and 30 to its right and bottom.
    parent.resize(size + QSize(40, 40));
    auto* label = new BlinkingLabel;
    // 7 is the control id; notifyParentSendsSignalAndOpensNothing expects the same 7 as the first
    // signal argument.
    label->Create(text, style, QRect(QPoint(10, 10), size), &parent, 7);
    // Starts from the label's own font so only the listed fields change; pointSize later checks
    // that the bold weight and face name survive a size change.
    LOGFONT font = label->logFont();
    SetLogFontFaceName(font, QStringLiteral("DejaVu Sans"));
    font.lfHeight = -20;
    font.lfWeight = FW_BOLD;
    font.lfQuality = NONANTIALIASED_QUALITY;
    label->SetLogFont(font);
    return label;
}

// Fills with magenta first, a colour no test paints, so pixels the widget leaves untouched can be
// told apart; RGB32 has no alpha, so pixels compare as plain colours.
QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// Exact colour equality, so antialiased edges would not count; the crisp font from makeLabel is
// what makes these counts stable.
int countPixels(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    return count;
}

// Pixels of one colour as points, for comparing shapes.
QList<QPoint> pixelsOf(const QImage& image, const QColor& color)
{
    QList<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                points << QPoint(x, y);
    return points;
}

// Grows a rectangle one 1x1 pixel at a time; an empty list gives a null rectangle, which is why
// callers check isEmpty or compare edges only after pixels were found.
QRect boundsOf(const QList<QPoint>& points)
{
    QRect bounds;
    for (const QPoint& p : points)
        bounds |= QRect(p, QSize(1, 1));
    return bounds;
}

const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

} // namespace

class TestLinkLabel : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function; pointSize changes the DPI override, and this sets it back to
    // 0 so later tests are not affected by it.
    void cleanup() { SetScreenDpiOverride(0); }

    void captionFormat_data();
    void captionFormat();
    void pointSize_data();
    void pointSize();
    void gradientBands_data();
    void gradientBands();
    void gradientOverEmptyRectPaintsNothing();
    void blinkAlternatesWithOffColour_data();
    void blinkAlternatesWithOffColour();
    void backgroundBlinkChangesNoPixel();
    void embossedCopyIsOffset_data();
    void embossedCopyIsOffset();
    void transparentModePaintsNoBackground();
    void wordBreakAndNoWrap();
    void ampersandUnderlinesNextCharacter();
    void rotatedCaptionRunsUpFromCentre();
    void thinBorderAndStaticEdgeFrameTheClient();
    void pressOpensLinkTarget_data();
    void pressOpensLinkTarget();
    void notifyParentSendsSignalAndOpensNothing();
    void plainCaptionTakesNoClicks();
    void linkShowsItsCursor();
    void setCaptionNeedsAWindow();
    void systemColourChangeRemakesFaceBrush();
    void shellAddressToUrl_data();
    void shellAddressToUrl();
};

void TestLinkLabel::captionFormat_data()
{
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<unsigned>("format");
    // Format values are compared as raw numbers; the rows show that SS_CENTERIMAGE gives the same
    // value for one line whatever the alignment or a tab, a caption with a line break changes it,
    // SS_LEFTNOWORDWRAP yields 0, and SS_NOPREFIX leaves the plain left value unchanged.
    QTest::newRow("left with tab") << SS_LEFT << "a\tb" << 0x50u;
    QTest::newRow("right with tab") << SS_RIGHT << "a\tb" << 0x52u;
    QTest::newRow("center") << SS_CENTER << "a" << 0x11u;
    QTest::newRow("plain left") << SS_LEFT << "a" << 0x10u;
    QTest::newRow("no word wrap") << SS_LEFTNOWORDWRAP << "a long caption" << 0x0u;
    QTest::newRow("centre image one line") << (SS_LEFT | SS_CENTERIMAGE) << "one" << 0x25u;
    QTest::newRow("centre image with tab") << (SS_RIGHT | SS_CENTERIMAGE) << "a\tb" << 0x25u;
    QTest::newRow("centre image two lines") << (SS_LEFT | SS_CENTERIMAGE) << "a\r\nb" << 0x01u;
    QTest::newRow("noprefix style changes nothing") << (SS_LEFT | SS_NOPREFIX) << "&a" << 0x10u;
}

void TestLinkLabel::captionFormat()
{
    QFETCH(unsigned, style);
    QFETCH(QString, caption);
    QFETCH(unsigned, format);
    QCOMPARE(CaptionFormat(style, caption), format);
    // Every format in the table, 0 included, must convert to Qt flags that show mnemonics, which
    // is why an ampersand in the caption underlines the next character.
    QVERIFY(QtTextFlags(format) & Qt::TextShowMnemonic);
}

void TestLinkLabel::pointSize_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("height");
    // The fraction is dropped, not rounded: 8 pt at 96 dpi is 8 * 96 / 72 = 10.67 and gives -10,
    // and 10 pt at 120 dpi is 16.67 and gives -16.
    QTest::newRow("10 pt at 96") << 96 << 10 << -13;
    QTest::newRow("9 pt at 96") << 96 << 9 << -12;
    QTest::newRow("8 pt at 96") << 96 << 8 << -10;
    QTest::newRow("10 pt at 120") << 120 << 10 << -16;
}

void TestLinkLabel::pointSize()
{
    QFETCH(int, dpi);
    QFETCH(int, points);
    QFETCH(int, height);
    QCOMPARE(PointSizeToHeight(points, dpi), height);

    // The override makes the label convert points with this DPI too, so its stored height can be
    // compared with the free function's result.
    SetScreenDpiOverride(dpi);
    QWidget parent;
    auto* label = makeLabel(parent, QSize(100, 30), QStringLiteral("x"));
    // Italic is set before the size so the checks below show that SetPointSize keeps the other
    // font fields; both setters return the label, which allows the chain.
    label->SetItalic(true).SetPointSize(points);
    QCOMPARE(label->logFont().lfHeight, height);
    QCOMPARE(label->logFont().lfWidth, 0);
    // Only the size changes.
    QCOMPARE(label->logFont().lfWeight, FW_BOLD);
    QCOMPARE(label->logFont().lfItalic, 1);
    QCOMPARE(LogFontFaceName(label->logFont()), QStringLiteral("DejaVu Sans"));
    // A negative height is taken as the character height in pixels, so the Qt font's pixel size is
    // its absolute value, 13 for the first row.
    QCOMPARE(label->captionFont().pixelSize(), -height);
}

void TestLinkLabel::gradientBands_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("level");
    // At width 350 each band is 3 pixels wide: x 0 to 2 is band 0 at level 0, x 3 starts band 1 at
    // level 2, and x 150 is band 50 at level 127; the last band begins at x 297 and stays at 252,
    // so the right edge never reaches white.
    QTest::newRow("350: band 0") << 350 << 0 << 0;
    QTest::newRow("350: band 0 right") << 350 << 2 << 0;
    QTest::newRow("350: band 1") << 350 << 3 << 2;
    QTest::newRow("350: band 50") << 350 << 150 << 127;
    QTest::newRow("350: band 98 right") << 350 << 296 << 249;
    QTest::newRow("350: last band starts") << 350 << 297 << 252;
    QTest::newRow("350: last pixel not white") << 350 << 349 << 252;
    // At width 40 every pixel is its own band: x 1 is already at level 6 and x 39 ends at 248.
    QTest::newRow("40: band 0") << 40 << 0 << 0;
    QTest::newRow("40: band 1") << 40 << 1 << 6;
    QTest::newRow("40: last band") << 40 << 39 << 248;
}

void TestLinkLabel::gradientBands()
{
    QFETCH(int, width);
    QFETCH(int, x);
    QFETCH(int, level);
    QWidget parent;
    auto* label = makeLabel(parent, QSize(width, 20), QString());
    // The third argument asks for a gradient; it leaves no custom brush, which
    // blinkAlternatesWithOffColour relies on when it expects black as the off colour.
    label->SetBackground(MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 255), true);
    QVERIFY(!label->hasCustomBrush());
    const QImage image = render(*label);
    // Both the top row and the bottom row 19 are checked, so each band must be a full-height
    // column.
    QCOMPARE(image.pixelColor(x, 0), QColor(level, level, level));
    QCOMPARE(image.pixelColor(x, 19), QColor(level, level, level));
}

void TestLinkLabel::gradientOverEmptyRectPaintsNothing()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        // A zero-width rectangle must paint nothing, not even a single column.
        FillGradient(painter, QRect(3, 0, 0, 10), MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 255), 100);
        // One band over one pixel: the start colour only.
        FillGradient(painter, QRect(5, 0, 1, 10), MakeColorRef(10, 20, 30), MakeColorRef(255, 255, 255), 100);
    }
    // Of the 100 pixels only column 5 is painted, 10 pixels, leaving 90 magenta; this also shows
    // the empty rectangle at column 3 stayed untouched.
    QCOMPARE(countPixels(image, QColor(Qt::magenta)), 90);
    QCOMPARE(image.pixelColor(5, 9), QColor(10, 20, 30));
}

void TestLinkLabel::blinkAlternatesWithOffColour_data()
{
    // Which background the label gets before blinking starts; the off colour follows from it.
    QTest::addColumn<int>("background");   // 0 face brush, 1 white brush, 2 gradient
    QTest::addColumn<QColor>("offColour");
    QTest::newRow("no custom brush: black") << 0 << kBlack;
    QTest::newRow("custom brush: its colour") << 1 << kWhite;
    QTest::newRow("gradient leaves no brush: black") << 2 << kBlack;
}

void TestLinkLabel::blinkAlternatesWithOffColour()
{
    QFETCH(int, background);
    QFETCH(QColor, offColour);
    QWidget parent;
    auto* label = makeLabel(parent, QSize(120, 30), QStringLiteral("HHHH"));
    label->SetCaptionColor(MakeColorRef(255, 0, 0));
    if (background == 1)
        label->SetBackground(MakeColorRef(255, 255, 255));
    else if (background == 2)
        label->SetBackground(MakeColorRef(0, 0, 255), MakeColorRef(0, 0, 255), true);
    // Baseline count of caption pixels in the steady state; more than 20 shows that the glyphs
    // really rendered in red.
    const int captionPixels = countPixels(render(*label), kRed);
    QVERIFY(captionPixels > 20);

    // Blinking starts in the off phase: the first render in the loop already shows no red.
    label->BlinkCaption(true);
    QVERIFY(label->isBlinkTimerActive());
    QCOMPARE(label->blinkMode(), int(CLinkLabel::CaptionBlink));
    // Each OnTimer call flips the phase, so even ticks show the off colour and odd ticks the
    // caption colour.
    for (int tick = 0; tick < 4; ++tick) {
        const QImage image = render(*label);
        if (tick % 2 == 0) {   // phase 0: the off colour
            QCOMPARE(countPixels(image, kRed), 0);
            if (offColour != kWhite)
                QCOMPARE(countPixels(image, offColour), captionPixels);
            else
                QCOMPARE(countPixels(image, kWhite), image.width() * image.height());
        } else {
            QCOMPARE(countPixels(image, kRed), captionPixels);
        }
        // Called directly in place of waiting for the blink timer.
        label->OnTimer(1);
    }
    label->BlinkCaption(false);
    QCOMPARE(label->blinkMode(), int(CLinkLabel::NoBlink));
    // After blinking stops, the caption returns with exactly the steady pixel count.
    QCOMPARE(countPixels(render(*label), kRed), captionPixels);
}

void TestLinkLabel::backgroundBlinkChangesNoPixel()
{
    QWidget parent;
    auto* label = makeLabel(parent, QSize(120, 30), QStringLiteral("HHHH"));
    label->SetCaptionColor(MakeColorRef(255, 0, 0)).SetBackground(MakeColorRef(0, 128, 0));
    const QImage steady = render(*label);
    label->BlinkBackground(true);
    QCOMPARE(label->blinkMode(), int(CLinkLabel::BackgroundBlink));
    // Background blinking leaves every pixel the same in both phases, while the phase itself still
    // toggles.
    QCOMPARE(render(*label), steady);
    label->OnTimer(1);
    QVERIFY(label->blinkPhase());
    QCOMPARE(render(*label), steady);
    // Stopping background blinking keeps the mode but stops the timer.
    label->BlinkBackground(false);
    QVERIFY(!label->isBlinkTimerActive());
    QCOMPARE(label->blinkMode(), int(CLinkLabel::BackgroundBlink));
}

void TestLinkLabel::embossedCopyIsOffset_data()
{
    QTest::addColumn<bool>("downRight");
    QTest::addColumn<int>("offset");
    QTest::newRow("down right") << true << 1;
    QTest::newRow("up left") << false << -1;
}

void TestLinkLabel::embossedCopyIsOffset()
{
    QFETCH(bool, downRight);
    QFETCH(int, offset);
    QWidget parent;
    // The leading spaces keep the glyphs away from x 0, so shifting them by -1 still lands inside
    // the image.
    auto* label = makeLabel(parent, QSize(120, 40), QStringLiteral("  HEH"));
    label->SetBackground(MakeColorRef(255, 255, 255)).SetCaptionColor(MakeColorRef(0, 0, 0));
    const QList<QPoint> plain = pixelsOf(render(*label), kBlack);
    QVERIFY(!plain.isEmpty());

    // First copy in the background colour, so only the embossed copy shows.
    label->SetCaptionColor(MakeColorRef(255, 255, 255))
        .SetEmbossColor(MakeColorRef(255, 0, 0))
        .SetEmbossed(true, downRight);
    const QList<QPoint> embossed = pixelsOf(render(*label), kRed);
    QList<QPoint> shifted;
    for (const QPoint& p : plain)
        shifted << p + QPoint(offset, offset);
    // The lists are compared element by element; adding the same offset to every point keeps the
    // row-by-row order, so equality means the red copy is the black caption moved by exactly one
    // pixel diagonally.
    QCOMPARE(embossed, shifted);
}

void TestLinkLabel::transparentModePaintsNoBackground()
{
    QWidget parent;
    // The parent fills itself with green, so any green inside the label's area shows the label
    // painted no background there.
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0, 200, 0));
    parent.setPalette(palette);
    auto* label = makeLabel(parent, QSize(100, 30), QStringLiteral("H"));
    label->SetCaptionColor(MakeColorRef(255, 0, 0))
        .SetBackground(MakeColorRef(0, 0, 255), MakeColorRef(255, 255, 0), true)
        .SetTransparentMode(true);
    QVERIFY(label->GetExStyle() & WS_EX_TRANSPARENT);
    // The parent is rendered so the label is drawn over the parent's fill; the label's geometry
    // gives its area in parent coordinates.
    const QImage image = render(parent);
    const QRect area = label->geometry();
    // Both bottom corners of the label show the parent's green, not the blue start or the yellow
    // end of the gradient.
    QCOMPARE(image.pixelColor(area.right(), area.bottom()), QColor(0, 200, 0));
    QCOMPARE(image.pixelColor(area.left(), area.bottom()), QColor(0, 200, 0));
    QVERIFY(countPixels(image, kRed) > 0);

    // Leaving transparent mode paints the gradient again; the style stays.
    label->SetTransparentMode(false);
    QVERIFY(label->GetExStyle() & WS_EX_TRANSPARENT);
    // With transparency off, the left edge of the label shows the gradient's start colour, blue.
    QCOMPARE(render(parent).pixelColor(area.left(), area.bottom()), QColor(0, 0, 255));
}

void TestLinkLabel::wordBreakAndNoWrap()
{
    const QString caption = QStringLiteral("HHH HHH HHH HHH");
    QWidget wrapParent;
    auto* wrapping = makeLabel(wrapParent, QSize(60, 100), caption, SS_LEFT);
    wrapping->SetCaptionColor(MakeColorRef(255, 0, 0));
    QWidget clipParent;
    auto* clipping = makeLabel(clipParent, QSize(60, 100), caption, SS_LEFTNOWORDWRAP);
    clipping->SetCaptionColor(MakeColorRef(255, 0, 0));

    const QRect wrapped = boundsOf(pixelsOf(render(*wrapping), kRed));
    const QRect clipped = boundsOf(pixelsOf(render(*clipping), kRed));
    // At 60 pixels wide the caption wraps onto several lines, so the wrapped text is more than
    // twice as tall as the single clipped line.
    QVERIFY(wrapped.height() > 2 * clipped.height());
    QVERIFY(clipped.bottom() < 30);
    // The label is 60 pixels wide, so its last column is 59; text running past it is cut there.
    QCOMPARE(clipped.right(), 59);   // cut at the control's edge
}

void TestLinkLabel::ampersandUnderlinesNextCharacter()
{
    QWidget parent;
    auto* prefixed = makeLabel(parent, QSize(120, 40), QStringLiteral("A&B"));
    prefixed->SetCaptionColor(MakeColorRef(255, 0, 0));
    auto* plain = makeLabel(parent, QSize(120, 40), QStringLiteral("AB"));
    plain->SetCaptionColor(MakeColorRef(255, 0, 0));
    const QList<QPoint> withPrefix = pixelsOf(render(*prefixed), kRed);
    const QList<QPoint> without = pixelsOf(render(*plain), kRed);
    // The ampersand takes no room; the B gains an underline beneath it.
    for (const QPoint& p : without)
        QVERIFY(withPrefix.contains(p));
    QVERIFY(withPrefix.size() > without.size());
    QVERIFY(boundsOf(withPrefix).bottom() > boundsOf(without).bottom());
}

void TestLinkLabel::rotatedCaptionRunsUpFromCentre()
{
    QWidget parent;
    // SS_RIGHT and the embossing are set only to show that neither changes where the rotated
    // caption is drawn.
    auto* label = makeLabel(parent, QSize(120, 120), QStringLiteral("HHHH"), SS_RIGHT);
    label->SetCaptionColor(MakeColorRef(255, 0, 0)).SetEmbossed(true).SetAngle(90, true);
    // Escapement and orientation are in tenths of a degree, so 90 degrees is stored as 900.
    QCOMPARE(label->logFont().lfEscapement, 900);
    QCOMPARE(label->logFont().lfOrientation, 900);
    const QRect bounds = boundsOf(pixelsOf(render(*label), kRed));
    QVERIFY(!bounds.isEmpty());
    // Starts at the centre (60, 60) and climbs; glyphs stand left of the baseline.
    QVERIFY(bounds.bottom() <= 60);
    QVERIFY(bounds.top() < 30);
    QVERIFY(bounds.right() <= 64);
    // The text runs vertically, so its bounds are more than twice as tall as they are wide.
    QVERIFY(bounds.height() > 2 * bounds.width());
    // No embossed copy on a rotated caption.
    QCOMPARE(countPixels(render(*label), kWhite), 0);
}

void TestLinkLabel::thinBorderAndStaticEdgeFrameTheClient()
{
    QWidget parent;
    auto* label = makeLabel(parent, QSize(50, 20), QString());
    label->SetBackground(MakeColorRef(0, 0, 255)).SetThinBorder(true).SetStaticEdge(true);
    QVERIFY(label->GetStyle() & WS_BORDER);
    QVERIFY(label->GetExStyle() & WS_EX_STATICEDGE);
    // The border and the static edge together inset the client by 2 pixels on every side: 50 - 4 =
    // 46 and 20 - 4 = 16.
    QCOMPARE(label->contentsRect(), QRect(2, 2, 46, 16));
    QImage image = render(*label);
    // Pixel (0, 0) belongs to the frame, so the blue brush starts only at (2, 2).
    QVERIFY(image.pixelColor(0, 0) != QColor(0, 0, 255));
    QCOMPARE(image.pixelColor(2, 2), QColor(0, 0, 255));

    label->SetThinBorder(false).SetStaticEdge(false);
    QCOMPARE(label->contentsRect(), label->rect());
    QCOMPARE(render(*label).pixelColor(0, 0), QColor(0, 0, 255));
}

void TestLinkLabel::pressOpensLinkTarget_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("opened");
    // Kind 1 makes a web link and kind 2 a mail link; with no target the web link opens its
    // caption, and a mail link always opens mailto: plus its caption.
    QTest::newRow("web, no target: the caption")
        << 1 << QString() << "http://a.example.com/" << QStringList{"http://a.example.com/"};
    QTest::newRow("web, target: the target")
        << 1 << "http://t.example.com/" << "Our site" << QStringList{"http://t.example.com/"};
    QTest::newRow("mail ignores the target")
        << 2 << "http://t.example.com/" << "me@x.example.com" << QStringList{"mailto:me@x.example.com"};
}

void TestLinkLabel::pressOpensLinkTarget()
{
    QFETCH(int, kind);
    QFETCH(QString, target);
    QFETCH(QString, caption);
    QFETCH(QStringList, opened);
    ShellCapture shell;
    QWidget parent;
    auto* label = makeLabel(parent, QSize(150, 30), caption);
    if (kind == 1)
        label->SetWebLink(true);
    else
        label->SetMailLink(true);
    label->SetLinkTarget(target);
    // Both link setters add SS_NOTIFY, which is what lets the label take the click.
    QVERIFY(label->GetStyle() & SS_NOTIFY);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(shell.opened, opened);
}

void TestLinkLabel::notifyParentSendsSignalAndOpensNothing()
{
    ShellCapture shell;
    QWidget parent;
    auto* web = makeLabel(parent, QSize(150, 30), QStringLiteral("http://a.example.com/"));
    // The second argument selects notify-parent mode: the press is reported through a signal and
    // nothing is opened.
    web->SetWebLink(true, true);
    QSignalSpy spy(web, &CLinkLabel::notifyParent);
    QTest::mouseClick(web, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // The first argument is the control id 7 given in makeLabel; the second is compared as a raw
    // code.
    QCOMPARE(spy.at(0).at(0).toInt(), 7);
    QCOMPARE(spy.at(0).at(1).toUInt(), 0x8200u);
    QVERIFY(shell.opened.isEmpty());

    // A link switched off takes no presses at all.
    web->SetWebLink(false, true);
    QVERIFY(!(web->GetStyle() & SS_NOTIFY));
    // childAt skips widgets that are transparent for mouse events, so a null result shows the
    // switched-off link no longer receives presses.
    QCOMPARE(parent.childAt(web->geometry().center()), nullptr);
}

void TestLinkLabel::plainCaptionTakesNoClicks()
{
    ShellCapture shell;
    QWidget parent;
    auto* label = makeLabel(parent, QSize(150, 30), QStringLiteral("http://a.example.com/"));
    // A label that is not a link lets mouse events pass through to the parent.
    QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(parent.childAt(label->geometry().center()), nullptr);
    label->SetWebLink(true);
    QCOMPARE(parent.childAt(label->geometry().center()), label);
}

void TestLinkLabel::linkShowsItsCursor()
{
    QWidget parent;
    auto* label = makeLabel(parent, QSize(150, 30), QStringLiteral("x"));
    const QCursor hand(Qt::PointingHandCursor);
    label->SetPointerCursor(&hand);
    // Setting a cursor alone does not apply it while the label lacks SS_NOTIFY.
    QVERIFY(!label->testAttribute(Qt::WA_SetCursor));   // no SS_NOTIFY: the parent's cursor
    label->SetWebLink(true);
    // Becoming a link applies the stored cursor.
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    label->SetPointerCursor(nullptr);
    // Passing nullptr removes the label's own cursor again.
    QVERIFY(!label->testAttribute(Qt::WA_SetCursor));
}

void TestLinkLabel::setCaptionNeedsAWindow()
{
    CLinkLabel unattached;
    // Without Create there is no window, so the caption is silently dropped and the text stays
    // empty.
    unattached.SetCaption(QStringLiteral("ignored"));
    QVERIFY(!unattached.HasWindow());
    QCOMPARE(unattached.GetWindowText(), QString());

    QWidget parent;
    auto* label = makeLabel(parent, QSize(150, 30), QStringLiteral("before"));
    QVERIFY(label->HasWindow());
    label->SetCaption(QStringLiteral("after"));
    QCOMPARE(label->GetWindowText(), QStringLiteral("after"));
}

void TestLinkLabel::systemColourChangeRemakesFaceBrush()
{
    // The application palette is global, so it is saved here and restored before any comparison
    // can fail.
    const QPalette original = QApplication::palette();
    QWidget parent;
    auto* label = makeLabel(parent, QSize(50, 20), QString());
    const COLORREF captionBefore = label->captionColor();
    QCOMPARE(render(*label).pixelColor(0, 0), original.color(QPalette::Button));

    QPalette changed = original;
    changed.setColor(QPalette::Button, QColor(10, 200, 30));
    changed.setColor(QPalette::WindowText, QColor(1, 2, 3));
    QApplication::setPalette(changed);
    QCoreApplication::sendPostedEvents();   // the change reaches widgets as posted events
    const QColor after = render(*label).pixelColor(0, 0);
    // The palette is restored before the QCOMPAREs, because a failing compare returns at once and
    // would otherwise leave the changed palette for later tests.
    QApplication::setPalette(original);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(after, QColor(10, 200, 30));
    QCOMPARE(label->captionColor(), captionBefore);   // not refreshed
}

void TestLinkLabel::shellAddressToUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("web") << "http://www.orvane.example.com/" << QUrl("http://www.orvane.example.com/");
    QTest::newRow("mail") << "mailto:me@x.example.com" << QUrl("mailto:me@x.example.com");
    QTest::newRow("no scheme") << "www.orvane.example.com" << QUrl("http://www.orvane.example.com");
}

void TestLinkLabel::shellAddressToUrl()
{
    QFETCH(QString, address);
    QFETCH(QUrl, url);
    QCOMPARE(ShellAddressToUrl(address), url);
}

// Creates the QApplication the widget tests need before running every slot.
QTEST_MAIN(TestLinkLabel)
#include "test_link_label.moc"
