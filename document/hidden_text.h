#pragma once
// Text and passwords as bytes in a block. This program stores UTF-8; carriers
// written on Windows hold their ANSI code page (Windows-1252 in the West), so a
// text that is not valid UTF-8 is read as Windows-1252 rather than shown with
// replacement characters.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// The text of a block: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeHiddenText(const std::string& bytes);

// text in Windows-1252; nullopt when a character has no place in it.
std::optional<QByteArray> EncodeWindows1252(const QString& text);
