#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

// The lines a graph's captions take over its plot: each caption wrapped at word boundaries
// to the plot's width, stacked in order, in a strip of at most `maxLines` lines so that
// captions never hide the traces. Captions that do not fit whole are counted on the strip's
// last line ("(2 more)"); a single caption too long for the strip ends in "...".
struct CaptionText
{
    QString text;
    QColor colour;
};

using TextAdvance = std::function<double(const QString&)>;

std::vector<CaptionText> CaptionStrip(const std::vector<CaptionText>& captions, double width, int maxLines,
                                      const TextAdvance& advance);

// `text` cut at word boundaries into lines no wider than `width`; a word wider than a line
// is cut at the character that no longer fits.
QStringList WrapText(const QString& text, double width, const TextAdvance& advance);

// `text` shortened to `width` with "..." at its end.
QString ElideText(const QString& text, double width, const TextAdvance& advance);
