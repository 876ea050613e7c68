/*
 * Converts the link label's logical font record to and from QFont. Face names are stored as UTF-8
 * in the record's fixed buffer. Point sizes become pixel heights through the screen's logical DPI,
 * which a test override can pin.
 */
#include "dialogs/log_font.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Zero or negative means no override; ScreenLogicalDpi returns any positive value as it is.
int g_dpiOverride = 0;
} // namespace

void SetLogFontFaceName(LOGFONT& logFont, const QString& faceName)
{
    QByteArray bytes = faceName.toUtf8();
    int length = std::min<int>(bytes.size(), LF_FACESIZE - 1);
    // Back off over continuation bytes so a cut never splits a character.
    while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    std::memset(logFont.lfFaceName, 0, sizeof logFont.lfFaceName);
    std::memcpy(logFont.lfFaceName, bytes.constData(), static_cast<std::size_t>(length));
}

QString LogFontFaceName(const LOGFONT& logFont)
{
    // strnlen reads at most LF_FACESIZE bytes, even when the buffer holds no zero.
    return QString::fromUtf8(logFont.lfFaceName, static_cast<qsizetype>(strnlen(logFont.lfFaceName, LF_FACESIZE)));
}

int PointSizeToHeight(int points, int dpi)
{
    const long long tenths = static_cast<long long>(points) * 10;
    // E.g. 9 points at 96 dpi: 96*90 = 8640, /720 = 12, so -12; the 64-bit product keeps large
    // sizes from overflowing int.
    return static_cast<int>(-(dpi * tenths / 720));
}

int ScreenLogicalDpi()
{
    if (g_dpiOverride > 0)
        return g_dpiOverride;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    // Without a primary screen, 96 is assumed.
    return 96;
}

void SetScreenDpiOverride(int dpi)
{
    g_dpiOverride = dpi;
}

LOGFONT LogFontFromQFont(const QFont& font, int dpi)
{
    LOGFONT logFont;
    // An explicit pixel size wins; otherwise, e.g., 9 points at 120 dpi rounds to 15 and is stored
    // as -15.
    if (font.pixelSize() > 0)
        logFont.lfHeight = -font.pixelSize();
    else
        logFont.lfHeight = -static_cast<std::int32_t>(std::lround(font.pointSizeF() * dpi / 72.0));
    logFont.lfWeight = static_cast<std::int32_t>(font.weight());
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    logFont.lfCharSet = DEFAULT_CHARSET;
    if (font.styleStrategy() & QFont::NoAntialias)
        logFont.lfQuality = NONANTIALIASED_QUALITY;
    SetLogFontFaceName(logFont, font.family());
    return logFont;
}

QFont QFontFromLogFont(const LOGFONT& logFont)
{
    QFont font;
    const QString face = LogFontFaceName(logFont);
    if (!face.isEmpty())
        font.setFamily(face);
    // A positive height is a cell height on the platform; Qt knows only the
    // character size, so both signs become a pixel size.
    if (logFont.lfHeight != 0)
        font.setPixelSize(std::abs(logFont.lfHeight));
    // Zero asks for the default weight, FW_NORMAL; other values are clamped to 1..1000, e.g. 1200
    // becomes 1000.
    const int weight = logFont.lfWeight == 0 ? FW_NORMAL : std::clamp(logFont.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    // Qualities other than 3 and below 4 leave Qt's default strategy; 4 and above prefer
    // antialiasing.
    if (logFont.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (logFont.lfQuality >= ANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
