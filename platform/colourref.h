#pragma once

#include <QColor>

#include <cstdint>

// Colours are kept as 0x00BBGGRR integers (the settings and scope files store them so)
// and drawn as QColor; these are the one conversion each way. Qt Gui only.
inline QColor ColourFromRef(std::uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

inline std::uint32_t ColourRef(const QColor& colour)
{
    return static_cast<std::uint32_t>(colour.red()) | static_cast<std::uint32_t>(colour.green()) << 8 |
           static_cast<std::uint32_t>(colour.blue()) << 16;
}
