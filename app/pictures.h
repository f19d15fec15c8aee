#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QStyle>

// The title bar and toolbar extension pictures, drawn in `colour`. The platform style
// reads its own from image files, and the first image read without a known format makes
// Qt load every image format plugin it has: a good part of start-up for a few glyphs.
// A null icon for the kinds not drawn here.
QIcon StylePicture(QStyle::StandardPixmap kind, Qt::LayoutDirection direction, const QColor& colour);

// A picture file of ours, read as BMP whatever it holds. Left to find the format itself,
// Qt loads every image format plugin to ask each whether it reads the file, BMP or not.
QImage ReadBitmapFile(const QString& path);
