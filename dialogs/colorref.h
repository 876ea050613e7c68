#pragma once
// Colours as the dialogs' callers give them: 32-bit 0x00BBGGRR values, red in
// the low byte, and their conversion to Qt colours.

#include <QColor>

#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(int red, int green, int blue)
{
    return static_cast<COLORREF>(red & 0xFF) | (static_cast<COLORREF>(green & 0xFF) << 8)
        | (static_cast<COLORREF>(blue & 0xFF) << 16);
}

constexpr int ColorRefRed(COLORREF color) { return static_cast<int>(color & 0xFF); }
constexpr int ColorRefGreen(COLORREF color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int ColorRefBlue(COLORREF color) { return static_cast<int>((color >> 16) & 0xFF); }

inline QColor ColorRefToQColor(COLORREF color)
{
    return QColor(ColorRefRed(color), ColorRefGreen(color), ColorRefBlue(color));
}

inline COLORREF QColorToColorRef(const QColor& color)
{
    return MakeColorRef(color.red(), color.green(), color.blue());
}
