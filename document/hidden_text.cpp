/*
 * Converts between a block's bytes and text. DecodeHiddenText tries strict UTF-8 and otherwise
 * maps each byte to one character through Windows-1252. EncodeWindows1252 runs the same mapping
 * backwards to give a password its second, code-page form. kHighControls is the only part of that
 * mapping that differs from Unicode's first 256 code points.
 */
#include "document/hidden_text.h"

#include <QStringDecoder>

#include <array>

namespace {

// 0x80..0x9F of Windows-1252. The five bytes the code page leaves undefined
// map to the C1 control of the same number, as Windows itself converts them.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QChar FromWindows1252(unsigned char byte)
{
    // Bytes 0x80 to 0x9F index the table from its start, so 0x80 takes entry 0 and 0x9F entry 31.
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));  // ASCII, and 0xA0..0xFF = U+00A0..U+00FF
}

} // namespace

QString DecodeHiddenText(const std::string& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // On any malformed sequence the whole text is decoded again byte by byte, so the result is
    // never a mix of the two encodings.
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes)
        text += FromWindows1252(static_cast<unsigned char>(byte));
    return text;
}

std::optional<QByteArray> EncodeWindows1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes += static_cast<char>(code);
            continue;
        }
        bool found = false;
        // Other characters are looked up in the table; a hit at index i gives byte 0x80 + i, and
        // any miss makes the whole text unencodable.
        for (std::size_t i = 0; i < kHighControls.size() && !found; ++i) {
            if (kHighControls[i] == code) {
                bytes += static_cast<char>(0x80 + i);
                found = true;
            }
        }
        if (!found)
            return std::nullopt;
    }
    return bytes;
}
