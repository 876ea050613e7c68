#pragma once
// The logical font record the link label keeps and edits field by field, and
// its conversion to and from QFont. Heights follow the platform's rule: a
// negative height is the character height in pixels.

#include <QFont>
#include <QString>

#include <cstdint>

inline constexpr std::int32_t FW_NORMAL = 400;
inline constexpr std::int32_t FW_BOLD = 700;
inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t NONANTIALIASED_QUALITY = 3;
inline constexpr std::uint8_t ANTIALIASED_QUALITY = 4;
inline constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;   // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

// Stores a face name, cut to 31 bytes (never inside a UTF-8 sequence) so the
// terminating zero always fits.
void SetLogFontFaceName(LOGFONT& logFont, const QString& faceName);
QString LogFontFaceName(const LOGFONT& logFont);

// Font height for a point size on a screen: -(dpi * points * 10 / 720), the
// division truncating toward zero.
int PointSizeToHeight(int points, int dpi);

// The screen's logical dots per inch (vertical). Tests pin it with
// SetScreenDpiOverride; 0 returns to the real screen.
int ScreenLogicalDpi();
void SetScreenDpiOverride(int dpi);

LOGFONT LogFontFromQFont(const QFont& font, int dpi);
QFont QFontFromLogFont(const LOGFONT& logFont);
